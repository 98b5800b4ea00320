/*
 * Wraps the os socket calls for talking to a mail server: connecting with a send timeout, sending
 * lines ended with CRLF, and reading replies byte by byte. All lines of one reply share a single
 * deadline. A reply ends at a line that is not a three-digit continuation, or earlier when the
 * peer closes or the deadline passes. reply_accepted judges only the first character of the last
 * line read.
 */
#include "shop/mail/connection.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/trimmed.h"
#include "os/socket_send_timeout.h"

namespace shop {

namespace {

// Whole seconds left until `deadline`, at least 1 while any time is left.
int seconds_left(Deadline deadline) {
  // Rounds up, so 0.2 s left gives 1, and clamps a deadline that has passed to 0.
  auto left = std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

bool is_continued(const std::string& line) {
  return line.size() >= 4 && base::is_ascii_digit(line[0]) && base::is_ascii_digit(line[1]) &&
         base::is_ascii_digit(line[2]) && line[3] == '-';
}

}  // namespace

Connection connect_host(const std::string& host, unsigned short port, int timeout_seconds) {
  Connection connection = os::tcp_connect(host, port, timeout_seconds);
  // A socket whose send timeout cannot be set is closed and reported as no connection.
  if (connection >= 0 && !os::socket_set_send_timeout(connection, timeout_seconds)) {
    os::socket_close(connection);
    return kNoConnection;
  }
  return connection;
}

void close_connection(Connection connection) { os::socket_close(connection); }

long send_line(Connection connection, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return os::socket_send(connection, line.data(), line.size());
}

SmtpReply read_reply_line(Connection connection, Deadline deadline) {
  SmtpReply reply;
  for (;;) {
    int wait = seconds_left(deadline);
    char byte = 0;
    long n = wait > 0 ? os::socket_recv(connection, &byte, 1, wait) : -1;
    if (n != 1) {
      // A wait of 0 means the deadline passed before this read. An n of 0 (the peer closed) or any
      // receive error other than a timeout counts as closed.
      bool timed_out = wait == 0 || (n < 0 && os::last_socket_error() == os::kTimedOut);
      reply.end = timed_out ? ReplyEnd::kTimedOut : ReplyEnd::kClosed;
      break;
    }
    if (byte == '\n') break;
    // Bytes past the limit are still read, so the next line starts after this line's line feed.
    if (reply.text.size() < kReplyLineMaxChars) reply.text += byte;
  }
  reply.text.resize(base::trimmed_end(reply.text, " \t\r\n").size());
  return reply;
}

SmtpReply read_reply(Connection connection, int timeout_seconds) {
  Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  SmtpReply reply;
  do {
    reply = read_reply_line(connection, deadline);
  } while (reply.end == ReplyEnd::kComplete && is_continued(reply.text));
  return reply;
}

bool reply_accepted(const SmtpReply& reply, std::string_view accepted) {
  return reply.end != ReplyEnd::kTimedOut && !reply.text.empty() &&
         accepted.find(reply.text.front()) != std::string_view::npos;
}

bool send_command(Connection connection, std::string_view command, std::string_view accepted, SmtpReply& reply,
                  int timeout_seconds) {
  send_line(connection, command);
  reply = read_reply(connection, timeout_seconds);
  return reply_accepted(reply, accepted);
}

}  // namespace shop
