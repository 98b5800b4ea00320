/*
 * A loopback HTTP stub. The constructor binds a kernel-chosen port and starts serve() on a thread.
 * serve() takes one connection at a time: read_request collects the request, the request is
 * appended to requests_ under mutex_ for requests(), and then answer_ is sent or the connection is
 * held silent. stopping_ is shared with the destructor, and every wait polls in kPollMs steps, so
 * setting it ends the thread within about one step, before join.
 */
#include "tests/support/canned_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr std::size_t kMaxRequestBytes = 64 * 1024;
// The poll step bounds how long the destructor waits for the thread to notice stopping_.
constexpr int kPollMs = 50;

// Waits until fd is readable or the server stops; true when readable.
bool readable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, kPollMs) > 0) return true;
  }
  return false;
}

}  // namespace

CannedHttpServer::CannedHttpServer(std::string answer, bool silent) : answer_(std::move(answer)), silent_(silent) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address has port 0, so the kernel picks a free port and getsockname reads it back. If
  // socket, bind, listen or getsockname fails, port_ stays 0 and serve() returns at once.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0 &&
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
  // The thread starts only after port_ is settled, so serve() sees its final value.
  thread_ = std::thread([this] { serve(); });
}

CannedHttpServer::~CannedHttpServer() {
  stopping_ = true;
  thread_.join();
  // The listener is closed only after join, so the thread never polls a closed descriptor.
  close(listener_);
}

std::vector<std::string> CannedHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string CannedHttpServer::read_request(int connection) {
  std::string request;
  char block[1024];
  // Reading ends at the blank line, at 64 KiB, on close or error, or on stop; a partial request is
  // still returned and recorded.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes &&
         readable(connection, stopping_)) {
    ssize_t got = recv(connection, block, sizeof block, 0);
    if (got <= 0) break;
    request.append(block, static_cast<std::size_t>(got));
  }
  return request;
}

void CannedHttpServer::serve() {
  while (port_ > 0 && readable(listener_, stopping_)) {
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string request = read_request(connection);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    if (silent_) {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    } else {
      for (std::size_t sent = 0; sent < answer_.size();) {
        // MSG_NOSIGNAL turns a client that already closed into an error return instead of a
        // SIGPIPE that would end the test process.
        ssize_t put = send(connection, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
    }
    close(connection);
  }
}
