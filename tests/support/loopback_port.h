// Ports of 127.0.0.1 for the servers that tests start.
#pragma once
#include <sys/types.h>

// A free TCP port on 127.0.0.1 at the time of asking.
int free_loopback_port();
// True once something accepts connections on 127.0.0.1:port (waits up to
// ~10 s); false at once if the given server process has ended meanwhile.
bool wait_for_port(int port, pid_t server = -1);
