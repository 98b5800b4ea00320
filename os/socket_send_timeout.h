// A bound on every send of a socket.
//
// After `socket_set_send_timeout`, a send that can make no progress for
// `seconds` (the peer stopped reading and the buffers are full) fails, so
// socket_send returns -1 instead of waiting for ever. False when the option
// cannot be set.
#pragma once
#include "os/socket.h"

namespace os {

bool socket_set_send_timeout(Socket socket, int seconds);

}  // namespace os
