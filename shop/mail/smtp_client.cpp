/*
 * Runs one SMTP dialogue per mail: connect, greeting, a fixed list of command steps, the headers,
 * the writer's text through a dot-stuffing sink, the final dot and QUIT. Every dialogue failure
 * goes through fail, which appends the answer line, sends QUIT only after a complete reply, and
 * closes the connection.
 */
#include "shop/mail/smtp_client.h"

#include <optional>

#include "os/process.h"
#include "shop/mail/connection.h"
#include "shop/mail/mail_headers.h"
#include "shop/mail/mail_text_sink.h"
#include "shop/mail/server_address.h"
#include "shop/template/render.h"

namespace shop {

namespace {

constexpr std::size_t kHeloNameMaxChars = 1024;
// "HELO ", the name and "\r\n" fill a 1024-byte line at most.
constexpr std::size_t kHeloNameFitChars = 1018;

std::string helo_command() {
  std::optional<std::string> local = os::env_var("LOCAL_ADDR");
  std::string name = local ? single_line(local->substr(0, kHeloNameMaxChars)) : "tradewell";
  // Example: a 1020-character value with three line feeds shrinks to 1017 characters and is sent.
  // Without the line feeds it exceeds 1018, so "HELO tradewell" is sent instead.
  return name.size() > kHeloNameFitChars ? "HELO tradewell" : "HELO " + name;
}

// Holds what fail and quit need: the socket, the server text for the timeout line, and the wait
// for each reply.
struct Dialogue {
  Connection connection;
  std::string server;
  int timeout_seconds;
};

// The reply to QUIT is awaited, but it never changes the outcome.
void quit(const Dialogue& dialogue) {
  SmtpReply ignored;
  send_command(dialogue.connection, "QUIT", "2", ignored, dialogue.timeout_seconds);
}

// The failed step's line after what the answer holds so far; ends the
// dialogue. QUIT goes only to a server that answered and is still where the
// dialogue thinks it is.
MailOutcome fail(const Dialogue& dialogue, std::string answer, const char* failure, const SmtpReply& reply,
                 bool in_step = true) {
  // A timeout replaces the failure line entirely, since there is no reply text to show.
  if (reply.end == ReplyEnd::kTimedOut) {
    answer += std::string("No response from SMTP server ") + dialogue.server.c_str() + " within " +
              std::to_string(dialogue.timeout_seconds) + " seconds\n";
  } else {
    answer += std::string(failure) + reply.text.c_str() + "\n";
  }
  // in_step is false after a failed text send, when the server may still be reading mail text.
  if (in_step && reply.end == ReplyEnd::kComplete) quit(dialogue);
  close_connection(dialogue.connection);
  return {MailEnd::kFailed, std::move(answer)};
}

struct Step {
  std::string command;
  const char* accepted;
  const char* failure;
};

}  // namespace

std::string single_line(std::string_view text) {
  std::string line;
  for (char c : text)
    if (c != '\r' && c != '\n') line += c;
  return line;
}

MailOutcome smtp_send(const OutgoingMail& mail, const MailTextWriter& write_text, int timeout_seconds) {
  const std::string server = single_line(mail.server);
  std::optional<ServerAddress> address = parse_server_address(server, kSmtpPort);
  // A server text that does not parse skips connecting and takes the same "Could not open
  // connection" path as a failed connect.
  Connection connection = address ? connect_host(address->host, address->port, timeout_seconds) : kNoConnection;
  if (connection < 0)
    return {MailEnd::kFailed, std::string("Could not open connection to SMTP server: ") + server.c_str() + "\n"};
  const Dialogue dialogue{connection, server, timeout_seconds};
  SmtpReply reply = read_reply(connection, timeout_seconds);
  if (!reply_accepted(reply, "2")) return fail(dialogue, "", "Bad SMTP response: ", reply);

  const std::string sender = single_line(mail.sender);
  const std::string recipient = single_line(mail.recipient);
  const Step steps[] = {
      {helo_command(), "2", "HELO send failed. Response: "},
      {"MAIL FROM: <" + sender + ">", "2", "MAIL FROM send failed. Response: "},
      {"RCPT TO: <" + recipient + ">", "2", "RCPT TO send failed. Response: "},
      {"DATA", "23", "DATA send failed. Response: "},
  };
  // Steps run in order, and the first reply that is not accepted ends the dialogue. DATA alone
  // also accepts 3xx.
  for (const Step& step : steps)
    if (!send_command(connection, step.command, step.accepted, reply, timeout_seconds))
      return fail(dialogue, "", step.failure, reply);

  MailTextSink text(connection);
  text.put_line("Content-type: " + single_line(mail.content_type));
  text.put_line("From: " + sender);
  text.put_line("To: " + recipient);
  text.put_line("Subject: " + single_line(mail.subject));
  for (const std::string& header : generated_headers(sender)) text.put_line(header);
  text.put_line("");
  WrittenText written = write_text(text);
  // A mail cut short must not be ended with "." as if it were whole.
  if (written.end != TextEnd::kWhole) {
    close_connection(connection);
    return {written.end == TextEnd::kAbandoned ? MailEnd::kAbandoned : MailEnd::kFailed, std::move(written.notes)};
  }
  // After a send failure, the server's pending reply is read to show its reason, and fail is told
  // the dialogue is out of step.
  if (text.failed())
    return fail(dialogue, std::move(written.notes),
                "Message send failed. Response: ", read_reply(connection, timeout_seconds), false);

  if (!send_command(connection, ".", "2", reply, timeout_seconds))
    return fail(dialogue, std::move(written.notes), "Message send failed. Response: ", reply);
  quit(dialogue);
  close_connection(connection);
  return {MailEnd::kSent, std::move(written.notes)};
}

MailOutcome smtp_send_plain(const VarList& variables, const OutgoingMail& mail, std::FILE* source,
                            std::size_t max_text_bytes, int timeout_seconds) {
  auto render = [&](LineSink& text) {
    // A false result from render_template means the byte limit was reached, so smtp_send closes
    // without the final dot.
    if (render_template(source, text, variables, max_text_bytes)) return WrittenText{};
    return WrittenText{TextEnd::kCutShort, "Mail text is longer than " + std::to_string(max_text_bytes) + " bytes\n"};
  };
  return smtp_send(mail, render, timeout_seconds);
}

}  // namespace shop
