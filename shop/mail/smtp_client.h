// Delivery of one mail over SMTP.
//
// `smtp_send` runs the dialogue with `mail.server` ("host" or "host:port",
// port 25 by default): greeting, HELO, MAIL FROM, RCPT TO, DATA, the header
// lines Content-type, From, To and Subject, then Date, Message-ID and
// MIME-Version (mail_headers.h), and an empty line, the mail text
// that `write_text` puts onto the sink it is given, the final "." and QUIT.
// The writer returns its notes for the answer (warnings, and why it stopped)
// and whether the text is whole. One that cut the text short, or gave up on
// it, has the connection closed without the final ".", so that the server
// discards the mail: the mail has failed, or is abandoned as if the run had
// ended there (the command then adds nothing to the answer and logs nothing).
// The HELO name is LOCAL_ADDR (its first 1024 characters; "tradewell" when
// it is unset or longer than 1018). Carriage returns and line feeds are
// removed from the addresses, the header values and the HELO name, so that
// no request can add a header line or a command. Text lines that begin with
// "." are dot-stuffed (mail_text_sink.h).
//
// Every reply is read whole (continuation lines included) and judged by its
// last line: 2xx for the greeting, HELO, MAIL FROM, RCPT TO and the final ".",
// 2xx or 3xx for DATA. Connecting and each reply wait at most
// `timeout_seconds`. The outcome says whether the server took the mail and
// holds the answer so far, the writer's notes and, for a failed dialogue, one
// of these lines:
//   "Could not open connection to SMTP server: <server>"
//   "Bad SMTP response: <greeting>"
//   "HELO send failed. Response: <reply>"     (and MAIL FROM, RCPT TO, DATA)
//   "Message send failed. Response: <reply>"  (the text or the final ".")
//   "No response from SMTP server <server> within <n> seconds"
// QUIT is sent, and its reply awaited, whenever the server is still there and
// in step with the dialogue; the connection is closed on every path.
//
// `smtp_send_plain` sends the rest of the template source, rendered with
// `variables` (render.h), as the text of the mail. A text that would take more
// than `max_text_bytes` bytes (each line with one line end) is cut short with
// the note "Mail text is longer than <n> bytes", before its first line too
// many.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "shop/template/line_sink.h"
#include "shop/template/var_list.h"

namespace shop {

constexpr unsigned short kSmtpPort = 25;
constexpr int kSmtpTimeoutSeconds = 60;

struct OutgoingMail {
  std::string server;
  std::string recipient;
  std::string subject;
  std::string sender;
  std::string content_type;
};

enum class TextEnd { kWhole, kCutShort, kAbandoned };

struct WrittenText {
  TextEnd end = TextEnd::kWhole;
  std::string notes;
};

using MailTextWriter = std::function<WrittenText(LineSink& text)>;

enum class MailEnd { kSent, kFailed, kAbandoned };

struct MailOutcome {
  MailEnd end = MailEnd::kFailed;
  std::string answer;
};

MailOutcome smtp_send(const OutgoingMail& mail, const MailTextWriter& write_text,
                      int timeout_seconds = kSmtpTimeoutSeconds);
MailOutcome smtp_send_plain(const VarList& variables, const OutgoingMail& mail, std::FILE* source,
                            std::size_t max_text_bytes, int timeout_seconds = kSmtpTimeoutSeconds);

// The text without its carriage returns and line feeds.
std::string single_line(std::string_view text);

}  // namespace shop
