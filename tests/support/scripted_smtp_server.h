// A mail server of the test's own, for what smtp-sink cannot show: replies
// of several lines, a reject after the final ".", a server that accepts and
// then says nothing.
//
// It listens on a free port of 127.0.0.1 from construction until the
// destructor, which stops and joins its thread, and serves one connection at
// a time. The greeting goes out on connect. A command line gets the reply
// that `replies` holds for its first word in capitals ("HELO", "MAIL",
// "RCPT", "DATA", "QUIT"); after a 354 reply to DATA the lines up to "." are
// mail text, and the reply to that is the one for ".". A missing entry gets
// an ordinary positive reply; an empty greeting or reply means saying
// nothing. The connection is closed after the reply to QUIT. With
// `stall_in_text` the server reads nothing more after its 354 reply to DATA,
// through a small receive buffer, so a client with a long mail text is held
// in the middle of sending it until the server stops.
//
// `received` is every byte received, once the client has closed (it waits
// up to five seconds for that).
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct SmtpScript {
  std::string greeting = "220 scripted ready\r\n";
  std::map<std::string, std::string> replies;
  bool stall_in_text = false;
};

class ScriptedSmtpServer {
 public:
  explicit ScriptedSmtpServer(SmtpScript script = {});
  ~ScriptedSmtpServer();
  ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
  ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string received() const;

 private:
  void serve();
  void handle(int connection);
  std::string reply_to(const std::string& line, bool& in_text) const;

  SmtpScript script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> closed_connections_{0};
  mutable std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};
