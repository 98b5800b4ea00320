// The first moves of a keeper: a process that a test forks to start a server
// and to stop it however the test ends. `become_keeper` blocks SIGTERM and
// SIGCHLD (the keeper waits for them with sigwait), asks for SIGTERM when the
// test process dies, and ends at once when that happened already. It
// answers the blocked set, which a child unblocks before it starts the server.
#pragma once
#include <signal.h>

sigset_t become_keeper();
