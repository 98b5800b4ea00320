#include "tests/support/report_listener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ReportListener::ReportListener() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // When bind or getsockname fails, port_ stays 0.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port_ = ntohs(address.sin_port);
  timeval wait{2, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

ReportListener::~ReportListener() { ::close(fd_); }

std::string ReportListener::receive() const {
  char buffer[1024];
  const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  return got < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(got));
}

std::vector<std::string> ReportListener::received() const {
  std::vector<std::string> datagrams;
  char buffer[2048];
  // MSG_DONTWAIT makes recv fail once the queue is empty, and that ends the loop.
  for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
    datagrams.emplace_back(buffer, static_cast<std::size_t>(got));
  return datagrams;
}
