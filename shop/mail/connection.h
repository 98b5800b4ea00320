// Connections to a mail server: blocking TCP in which every wait is bounded.
//
// A `Connection` is a socket handle; a negative one means no connection.
//
// `connect_host` resolves `host` (a name, an IPv4 or an IPv6 address) and
// connects within `timeout_seconds`; it returns -1 when the name does not
// resolve or no address takes the connection. On the connection, a send that
// makes no progress for `timeout_seconds` fails.
//
// `send_line` sends the text and "\r\n", the whole line however long it is;
// it returns the bytes sent or -1.
//
// `read_reply_line` reads one line up to its line feed, the peer closing the
// connection or `deadline`, whichever comes first, and removes trailing
// blanks, tabs and "\r"; of a longer line the first kReplyLineMaxChars
// characters are kept. `read_reply` reads a whole reply within
// `timeout_seconds`: a line of three digits and "-" is followed by more, any
// other line ends the reply; the result holds the last line read.
//
// `send_command` sends `command` as a line and reads its reply; true when the
// reply's first character is one of `accepted` and it did not time out (an
// empty reply never passes).
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "os/socket.h"

namespace shop {

using Connection = os::Socket;
constexpr Connection kNoConnection = os::kInvalidSocket;
constexpr std::size_t kReplyLineMaxChars = 4096;

enum class ReplyEnd { kComplete, kClosed, kTimedOut };

struct SmtpReply {
  std::string text;
  ReplyEnd end = ReplyEnd::kComplete;
};

using Deadline = std::chrono::steady_clock::time_point;

Connection connect_host(const std::string& host, unsigned short port, int timeout_seconds);
void close_connection(Connection connection);

long send_line(Connection connection, std::string_view text);
SmtpReply read_reply_line(Connection connection, Deadline deadline);
SmtpReply read_reply(Connection connection, int timeout_seconds);
bool reply_accepted(const SmtpReply& reply, std::string_view accepted);
bool send_command(Connection connection, std::string_view command, std::string_view accepted, SmtpReply& reply,
                  int timeout_seconds);

}  // namespace shop
