// Blocking TCP client sockets, as the mail and payment clients use them.
//
// POSIX sockets need no library start-up or clean-up, so the original's
// start-up failures ("WSA Startup", "Could not Initialize Sockets") cannot
// happen and have no code here. Every wait is bounded by a time-out in
// seconds. Failures return -1 (or kInvalidSocket) and leave the system's error
// in `last_socket_error()`.
#pragma once
#include <cstddef>
#include <string>

namespace os {

using Socket = int;
constexpr Socket kInvalidSocket = -1;
// The error number that a wait which ran out of time leaves behind.
constexpr int kTimedOut = 110;  // ETIMEDOUT on Linux

// Resolves `host` (a name, an IPv4 or an IPv6 address) and connects to the
// first address that answers within `timeout_seconds`.
Socket tcp_connect(const std::string& host, unsigned short port, int timeout_seconds);

// The numeric text of the first address of `host` (a name, an IPv4 or an
// IPv6 address); empty when the name cannot be resolved.
std::string resolve_host(const std::string& host);

// Socket options: wait up to `seconds` on close for unsent data (SO_LINGER),
// and send small segments at once (TCP_NODELAY). False on failure.
bool socket_set_linger(Socket socket, int seconds);
bool socket_set_nodelay(Socket socket);

// Sends all `size` bytes; returns `size`, or -1.
long socket_send(Socket socket, const void* data, std::size_t size);
// Receives up to `size` bytes, waiting at most `timeout_seconds`; returns the
// count, 0 when the peer closed, or -1 (kTimedOut after a time-out).
long socket_recv(Socket socket, void* data, std::size_t size, int timeout_seconds);
void socket_shutdown(Socket socket);
void socket_close(Socket socket);

int last_socket_error();

}  // namespace os
