/*
 * Implements Machine's answers with sockets, gethostname and the C library's IPv4 resolver calls.
 * computer_names chains the forward and reverse lookups through the virtual methods, so overriding
 * either lookup changes its result.
 */
#include "installer/port/machine.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace installer::port {

int Machine::platform_id() const { return kMultiUserPlatform; }

bool Machine::start_sockets() const {
  // The socket is only created and closed, to see that the socket layer works.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::string> Machine::host_name() const {
  char buffer[256];
  if (::gethostname(buffer, sizeof buffer) != 0) return std::nullopt;
  // gethostname may leave a truncated name without a terminating zero; a buffer with no zero is
  // refused.
  if (std::memchr(buffer, '\0', sizeof buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

std::vector<std::string> Machine::ipv4_addresses(const std::string& name) const {
  std::vector<std::string> found;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  // Any resolver failure, an unknown name included, gives an empty list.
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0) return found;
  for (const addrinfo* a = answer; a != nullptr; a = a->ai_next) {
    char text[INET_ADDRSTRLEN];
    // The hints ask for AF_INET only, so each answer's address is a sockaddr_in.
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) found.emplace_back(text);
  }
  ::freeaddrinfo(answer);
  return found;
}

std::optional<std::string> Machine::name_of_address(const std::string& address) const {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &in.sin_addr) != 1) return std::nullopt;
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes getnameinfo fail, instead of answering the dotted address, when no name is
  // found.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0, NI_NAMEREQD) !=
      0) {
    return std::nullopt;
  }
  return std::string(host);
}

std::vector<std::string> Machine::computer_names(const std::string& host) const {
  std::vector<std::string> names;
  for (const std::string& address : ipv4_addresses(host)) {
    // Addresses without a reverse name are left out.
    if (auto name = name_of_address(address)) names.push_back(*name);
  }
  return names;
}

}  // namespace installer::port
