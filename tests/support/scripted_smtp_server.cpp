/*
 * Runs one background thread that accepts connections on the listener and handles each to its end
 * before the next accept. handle buffers bytes that do not yet end in "\r\n", records every
 * received byte in received_ under the mutex, and sends reply_to's answer for each complete line.
 * reply_to carries in_text between calls so that mail text is told apart from commands. Every wait
 * polls for at most 50 ms, so the loops notice stopping_ soon after the destructor sets it.
 */
#include "tests/support/scripted_smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace {

const std::map<std::string, std::string> kOrdinaryReplies = {
    {"HELO", "250 scripted\r\n"}, {"MAIL", "250 ok\r\n"},  {"RCPT", "250 ok\r\n"},
    {"DATA", "354 go ahead\r\n"}, {".", "250 queued\r\n"}, {"QUIT", "221 bye\r\n"},
};

// Waits up to 50 ms for `fd` to be readable.
bool readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 50) > 0;
}

void send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed client into an error instead of SIGPIPE, and sending
    // then stops without a report.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The first word of a command line, in capitals.
std::string command_word(const std::string& line) {
  // "mail FROM:<a@b>" gives "MAIL".
  std::string word = line.substr(0, line.find(' '));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

}  // namespace

ScriptedSmtpServer::ScriptedSmtpServer(SmtpScript script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (script_.stall_in_text) {
    int smallest = 1;  // the kernel raises it to its minimum
    // It is set on the listener before listen so that accepted connections start with the same
    // small buffer.
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
  }
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0 &&
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
  // Started last, after port_ is known, because serve uses the listener at once.
  thread_ = std::thread([this] { serve(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer() {
  stopping_ = true;
  // Joined before the listener is closed so that the thread never polls a closed descriptor.
  thread_.join();
  close(listener_);
}

std::string ScriptedSmtpServer::received() const {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // After five seconds it returns what has arrived so far, even if no connection has closed.
  while (closed_connections_ == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::lock_guard lock(mutex_);
  return received_;
}

void ScriptedSmtpServer::serve() {
  while (!stopping_) {
    if (!readable(listener_)) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    handle(connection);
    close(connection);
    ++closed_connections_;
  }
}

void ScriptedSmtpServer::handle(int connection) {
  send_all(connection, script_.greeting);
  bool in_text = false;
  std::string pending;
  while (!stopping_) {
    if (!readable(connection)) continue;
    char buffer[4096];
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    {
      std::lock_guard lock(mutex_);
      // Raw bytes are kept before line splitting, partial lines included.
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      std::string reply = reply_to(line, in_text);
      send_all(connection, reply);
      if (!in_text && line == "QUIT") return;
      // Only the reply that opened mail text sets in_text here, so the stall begins right after
      // the 354 reply to DATA.
      if (in_text && script_.stall_in_text) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
    }
  }
}

// The reply to one line; empty for a line of mail text.
std::string ScriptedSmtpServer::reply_to(const std::string& line, bool& in_text) const {
  if (in_text && line != ".") return "";
  const std::string word = in_text ? std::string(".") : command_word(line);
  in_text = false;
  auto scripted = script_.replies.find(word);
  auto ordinary = kOrdinaryReplies.find(word);
  std::string reply = scripted != script_.replies.end()    ? scripted->second
                      : ordinary != kOrdinaryReplies.end() ? ordinary->second
                                                           : "500 unknown command\r\n";
  // A scripted DATA reply such as "554 no" leaves the session in command mode; only a reply
  // starting with 354 opens mail text.
  if (word == "DATA" && reply.starts_with("354")) in_text = true;
  return reply;
}
