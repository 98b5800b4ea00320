/*
 * Wraps POSIX sockets. Every failure goes through fail, which records the error per thread and
 * returns -1. Connects are made non-blocking and bounded by poll, then put back into blocking
 * mode. Receives wait in poll before they read.
 */
#include "os/socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {
namespace {

// Kept per thread, so last_socket_error reports this thread's last failure.
thread_local int last_error = 0;

// Returns -1, so Socket and long callers can return its result directly.
int fail(int error) {
  last_error = error;
  errno = error;
  return -1;
}

// A timeout of 5 seconds becomes 5000 ms, and a negative one waits without limit. After EINTR the
// poll restarts with the full timeout.
bool wait_for(Socket socket, short events, int timeout_seconds) {
  pollfd entry{socket, events, 0};
  for (;;) {
    int ready = ::poll(&entry, 1, timeout_seconds < 0 ? -1 : timeout_seconds * 1000);
    if (ready > 0) return true;
    if (ready == 0) {
      fail(kTimedOut);
      return false;
    }
    if (errno != EINTR) {
      fail(errno);
      return false;
    }
  }
}

// The connect is non-blocking so it can be bounded. EINPROGRESS means it goes on in the
// background; once the socket is writable, SO_ERROR tells how the connect ended.
Socket connect_address(const addrinfo& address, int timeout_seconds) {
  Socket socket = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
  if (socket < 0) return fail(errno);
  int flags = ::fcntl(socket, F_GETFL);
  ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
    int error = errno;
    if (error != EINPROGRESS || !wait_for(socket, POLLOUT, timeout_seconds)) {
      // When wait_for failed it has already recorded kTimedOut or poll's error, so only a direct
      // connect error is recorded here.
      if (error != EINPROGRESS) fail(error);
      ::close(socket);
      return kInvalidSocket;
    }
    socklen_t length = sizeof error;
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
      ::close(socket);
      return fail(error);
    }
  }
  ::fcntl(socket, F_SETFL, flags);
  return socket;
}

}  // namespace

Socket tcp_connect(const std::string& host, unsigned short port, int timeout_seconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  std::string service = std::to_string(port);
  // getaddrinfo returns EAI codes and not errno values. Only EAI_SYSTEM carries an errno; every
  // other code becomes EHOSTUNREACH.
  if (int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses); status != 0)
    return fail(status == EAI_SYSTEM ? errno : EHOSTUNREACH);
  Socket socket = kInvalidSocket;
  // Tries the addresses in order until one connects. Each failure overwrites last_error, so the
  // last address's error is the one reported.
  for (addrinfo* address = addresses; address && socket == kInvalidSocket; address = address->ai_next)
    socket = connect_address(*address, timeout_seconds);
  ::freeaddrinfo(addresses);
  return socket;
}

std::string resolve_host(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  if (int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &addresses); status != 0) {
    fail(status == EAI_SYSTEM ? errno : EHOSTUNREACH);
    return "";
  }
  char text[NI_MAXHOST] = "";
  // Only the first address is turned into text.
  int status = ::getnameinfo(addresses->ai_addr, addresses->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  ::freeaddrinfo(addresses);
  // If getnameinfo fails, text stays empty, so an empty result means failure.
  if (status != 0) fail(EHOSTUNREACH);
  return text;
}

bool socket_set_linger(Socket socket, int seconds) {
  linger option{1, seconds};
  if (::setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option) == 0) return true;
  fail(errno);
  return false;
}

bool socket_set_nodelay(Socket socket) {
  int on = 1;
  if (::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) return true;
  fail(errno);
  return false;
}

long socket_send(Socket socket, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    ssize_t n = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    sent += static_cast<std::size_t>(n);
  }
  return static_cast<long>(size);
}

long socket_recv(Socket socket, void* data, std::size_t size, int timeout_seconds) {
  // The poll bounds the wait; the recv that follows returns what is ready.
  if (!wait_for(socket, POLLIN, timeout_seconds)) return -1;
  for (;;) {
    ssize_t n = ::recv(socket, data, size, 0);
    // 0 means the peer closed.
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return fail(errno);
  }
}

void socket_shutdown(Socket socket) { ::shutdown(socket, SHUT_RDWR); }
void socket_close(Socket socket) { ::close(socket); }

int last_socket_error() { return last_error; }

}  // namespace os
