/*
 * Provides nonblocking IPv4 TCP sockets driven by an EventLoop. ClientSocket resolves its host,
 * connects, and reads and writes through loop callbacks. ListeningSocket accepts each connection,
 * closes it at once and only signals its arrival. Every ClientSocket outcome, an immediate refusal
 * included, reaches the owner through the on_* handlers from the loop, never from `open` itself.
 * The timeout and refusal timers are tracked by *_pending_ flags, so that close_socket cancels
 * only timers still due.
 */
#include "installer/port/async_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/ascii.h"
#include "base/port_number.h"

namespace installer::port {

namespace {

// Host names as the resolver takes them: letters, digits, "-", "_" and ".",
// so that no text of other kinds (blanks, control bytes, "%" scopes, service
// syntax) reaches it.
bool plausible_host(const std::string& host) {
  // The length limit and character set are checked before any lookup; an empty host fails here.
  if (host.empty() || host.size() > kMaxHostChars) return false;
  for (char c : host)
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

bool ipv4_address(const std::string& dotted, in_addr& out) { return inet_pton(AF_INET, dotted.c_str(), &out) == 1; }

}  // namespace

std::string resolve_ipv4(const std::string& host) {
  if (!plausible_host(host)) return {};
  in_addr address{};
  if (!ipv4_address(host, address)) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
    // The address is copied out before freeaddrinfo releases the list it points into.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

ClientSocket::ClientSocket(EventLoop& loop, std::string host, std::string port)
    : loop_(loop), host_(std::move(host)), port_(std::move(port)) {}

ClientSocket::~ClientSocket() { close_socket(); }

bool ClientSocket::open() {
  // One connection per object: a second `open` while a socket exists fails.
  if (fd_ >= 0) return false;
  // An unparsable port maps to 0 and is rejected below, before any socket is created.
  unsigned short port = base::parse_port(port_).value_or(0);
  std::string dotted = resolve_ipv4(host_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (port == 0 || dotted.empty() || !ipv4_address(dotted, address.sin_addr)) return false;

  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (timeout_seconds_ > 0) {
    // The timer only reports and leaves the socket open. Its flag is cleared before the handler
    // runs, so a close_socket called from on_timeout doesn't cancel a timer that has already
    // fired.
    timer_ = loop_.add_timer(timeout_seconds_, [this] {
      timer_pending_ = false;
      if (on_timeout) on_timeout();
    });
    timer_pending_ = true;
  }
  // A nonblocking connect normally answers EINPROGRESS, and writability then marks its completion.
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EINPROGRESS) {
    loop_.watch(fd_, Readiness::writable, [this] { connect_finished(); });
  } else {
    // Refused at once: the outcome still arrives as an event, like any other.
    refusal_ = loop_.add_timer(0, [this] {
      refusal_pending_ = false;
      close_socket();
      if (on_connect) on_connect(false);
    });
    refusal_pending_ = true;
  }
  return true;
}

void ClientSocket::connect_finished() {
  // The writable watch served only the connect; SO_ERROR holds that connect's result.
  loop_.unwatch(fd_, Readiness::writable);
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    close_socket();
    if (on_connect) on_connect(false);
    return;
  }
  connected_ = true;
  loop_.watch(fd_, Readiness::readable, [this] { readable(); });
  if (on_connect) on_connect(true);
}

void ClientSocket::readable() {
  char block[kSocketBlockBytes];
  ssize_t got = recv(fd_, block, sizeof block, 0);
  // Spurious wakeups are ignored. 0 means the peer closed, and any other negative result is a
  // failure; both close the socket before on_disconnect.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (got <= 0) {
    close_socket();
    if (on_disconnect) on_disconnect();
    return;
  }
  if (on_read) on_read(std::string(block, static_cast<std::size_t>(got)));
}

void ClientSocket::send(const std::string& text) {
  // Text sent before the connection is made, or after it closed, is dropped.
  if (!connected_) return;
  outbox_ += text;
  flush();
}

void ClientSocket::flush() {
  while (!outbox_.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a partial send
    // erases only the prefix that went out.
    ssize_t sent = ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // When the send buffer is full, flush waits for writability and resumes from the loop with
      // the rest.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        loop_.watch(fd_, Readiness::writable, [this] { flush(); });
        return;
      }
      outbox_.clear();  // the read side reports the broken connection
      break;
    }
    outbox_.erase(0, static_cast<std::size_t>(sent));
  }
  // Reached with the outbox empty, either sent or dropped, so no writable watch is needed any
  // more.
  loop_.unwatch(fd_, Readiness::writable);
}

void ClientSocket::close_socket() {
  // Timers are cancelled even when no socket is open, since a refusal leaves its timer pending
  // with fd_ still set.
  if (timer_pending_) loop_.cancel_timer(timer_);
  timer_pending_ = false;
  if (refusal_pending_) loop_.cancel_timer(refusal_);
  refusal_pending_ = false;
  if (fd_ < 0) return;
  loop_.unwatch(fd_, Readiness::readable);
  loop_.unwatch(fd_, Readiness::writable);
  close(fd_);
  fd_ = -1;
  connected_ = false;
  outbox_.clear();
}

ListeningSocket::ListeningSocket(EventLoop& loop) : loop_(loop) {}

ListeningSocket::~ListeningSocket() {
  if (fd_ < 0) return;
  loop_.unwatch(fd_, Readiness::readable);
  close(fd_);
}

bool ListeningSocket::listen(const std::string& address, unsigned short port) {
  if (fd_ >= 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  // An empty address listens on every interface; any other address must be dotted IPv4.
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!address.empty() && !ipv4_address(address, local.sin_addr)) return false;

  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  socklen_t length = sizeof local;
  // With port 0 the system picks a port, and getsockname reads it back into port_.
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd_, 8) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  port_ = ntohs(local.sin_port);
  loop_.watch(fd_, Readiness::readable, [this] { accept_one(); });
  return true;
}

void ListeningSocket::accept_one() {
  // The peer is closed at once; only its arrival is reported.
  int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return;  // gone again before we took it
  close(peer);
  if (on_accept) on_accept();
}

}  // namespace installer::port
