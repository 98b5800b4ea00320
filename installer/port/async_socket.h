// The installer's TCP sockets: a client and a listener whose events arrive
// through an EventLoop on the wizard's one thread.
//
// ClientSocket: open() resolves the host (a dotted IPv4 address or a name,
// IPv4 only, at most 255 characters) and starts a non-blocking connect to the
// port (decimal text 1..65535); it returns false when the connection cannot
// even start (bad host or port text, a name that does not resolve, no socket),
// and then no event follows. Otherwise exactly one connect event follows,
// connected or not. Once connected, each read event hands over one block of
// at most 255 bytes as it was read; the disconnect event comes once, when the
// peer closed or the connection broke, and the socket is closed by then.
// send() queues the text and writes it as the peer takes it (before the
// connection is made, or after it ended, it drops the text). With a time-out
// set before open(), the time-out event comes once when that many seconds
// pass after open() before the socket is closed. Destroying the socket closes
// it and removes its watches and timer: no event of it comes after that.
//
// ListeningSocket: listen() binds an IPv4 address (dotted text; empty for
// every address of the machine) and a port (0 lets the system choose, port()
// tells which), and returns false when it cannot be bound. Each incoming
// connection raises the accept event and is closed at once: the installer
// only needs to know that one came. Whether a socket can be made at all is
// os/system_facts.h's `probe_sockets`.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "installer/port/event_loop.h"

namespace installer::port {

constexpr std::size_t kSocketBlockBytes = 255;
constexpr std::size_t kMaxHostChars = 255;

// The first IPv4 address of a host name or dotted address, as dotted text;
// empty when there is none or the text is not a host name.
std::string resolve_ipv4(const std::string& host);

class ClientSocket {
 public:
  ClientSocket(EventLoop& loop, std::string host, std::string port);
  ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  std::function<void(bool connected)> on_connect;
  std::function<void(const std::string& block)> on_read;
  std::function<void()> on_disconnect;
  std::function<void()> on_timeout;

  void set_timeout(double seconds) { timeout_seconds_ = seconds; }
  bool open();
  void send(const std::string& text);
  bool connected() const { return connected_; }

 private:
  void connect_finished();
  void readable();
  void flush();
  void close_socket();

  EventLoop& loop_;
  std::string host_;
  std::string port_;
  double timeout_seconds_ = 0;
  int fd_ = -1;
  bool connected_ = false;
  bool timer_pending_ = false;
  EventLoop::TimerId timer_ = 0;
  bool refusal_pending_ = false;
  EventLoop::TimerId refusal_ = 0;
  std::string outbox_;
};

class ListeningSocket {
 public:
  explicit ListeningSocket(EventLoop& loop);
  ~ListeningSocket();
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  std::function<void()> on_accept;

  bool listen(const std::string& address, unsigned short port);
  unsigned short port() const { return port_; }

 private:
  void accept_one();

  EventLoop& loop_;
  int fd_ = -1;
  unsigned short port_ = 0;
};

}  // namespace installer::port
