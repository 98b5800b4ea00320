/*
 * Resolves host and port with getaddrinfo, restricted to IPv4 UDP, and sends the bytes once from a
 * fresh socket to the first address found, closing it right away. A partial send counts as a
 * failure.
 */
#include "installer/port/datagram.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace installer::port {

bool send_datagram(const std::string& host, unsigned short port, const void* bytes, std::size_t size) {
  struct addrinfo hints {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  struct addrinfo* found = nullptr;
  // The port is passed as decimal service text, the form getaddrinfo takes.
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) return false;
  bool sent = false;
  int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (fd >= 0) {
    sent = ::sendto(fd, bytes, size, 0, found->ai_addr, found->ai_addrlen) == static_cast<ssize_t>(size);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return sent;
}

}  // namespace installer::port
