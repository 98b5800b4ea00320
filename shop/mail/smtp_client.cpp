#include "shop/mail/smtp_client.h"

#include <optional>

#include "shop/mail/connection.h"
#include "shop/mail/mail_headers.h"
#include "shop/mail/mail_text_sink.h"
#include "shop/mail/server_address.h"
#include "os/process.h"
#include "shop/template/render.h"

namespace {

constexpr std::size_t kHeloNameMaxChars = 1024;
// "HELO ", the name and "\r\n" fill a 1024-byte line at most.
constexpr std::size_t kHeloNameFitChars = 1018;

std::string helo_command() {
  std::optional<std::string> local = os::env_var("LOCAL_ADDR");
  std::string name = local ? single_line(local->substr(0, kHeloNameMaxChars)) : "tradewell";
  return name.size() > kHeloNameFitChars ? "HELO tradewell" : "HELO " + name;
}

struct Dialogue {
  Connection connection;
  std::string server;
  int timeout_seconds;
};

void quit(const Dialogue& dialogue) {
  Reply ignored;
  send_command(dialogue.connection, "QUIT", "2", ignored, dialogue.timeout_seconds);
}

// Reports a failed step and ends the dialogue. QUIT goes only to a server
// that answered and is still where the dialogue thinks it is.
int fail(const Dialogue& dialogue, const char* format, const Reply& reply, bool in_step = true) {
  if (reply.end == ReplyEnd::kTimedOut) {
    std::printf("No response from SMTP server %s within %d seconds\n", dialogue.server.c_str(),
                dialogue.timeout_seconds);
  } else {
    std::printf(format, reply.text.c_str());
  }
  if (in_step && reply.end == ReplyEnd::kComplete) quit(dialogue);
  close_connection(dialogue.connection);
  return 1;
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

int smtp_send(const OutgoingMail& mail, const MailTextWriter& write_text, int timeout_seconds) {
  const std::string server = single_line(mail.server);
  std::optional<ServerAddress> address = parse_server_address(server, kSmtpPort);
  Connection connection = address ? connect_host(address->host, address->port, timeout_seconds) : kNoConnection;
  if (connection < 0) {
    std::printf("Could not open connection to SMTP server: %s\n", server.c_str());
    return 1;
  }
  const Dialogue dialogue{connection, server, timeout_seconds};
  Reply reply = read_reply(connection, timeout_seconds);
  if (!reply_accepted(reply, "2")) return fail(dialogue, "Bad SMTP response: %s\n", reply);

  const std::string sender = single_line(mail.sender);
  const std::string recipient = single_line(mail.recipient);
  const Step steps[] = {
      {helo_command(), "2", "HELO send failed. Response: %s\n"},
      {"MAIL FROM: <" + sender + ">", "2", "MAIL FROM send failed. Response: %s\n"},
      {"RCPT TO: <" + recipient + ">", "2", "RCPT TO send failed. Response: %s\n"},
      {"DATA", "23", "DATA send failed. Response: %s\n"},
  };
  for (const Step& step : steps)
    if (!send_command(connection, step.command, step.accepted, reply, timeout_seconds))
      return fail(dialogue, step.failure, reply);

  MailTextSink text(connection);
  text.put_line("Content-type: " + single_line(mail.content_type));
  text.put_line("From: " + sender);
  text.put_line("To: " + recipient);
  text.put_line("Subject: " + single_line(mail.subject));
  for (const std::string& header : generated_headers(sender)) text.put_line(header);
  text.put_line("");
  // A mail cut short must not be ended with "." as if it were whole.
  if (!write_text(text)) {
    close_connection(connection);
    return 1;
  }
  if (text.failed())
    return fail(dialogue, "Message send failed. Response: %s\n", read_reply(connection, timeout_seconds), false);

  if (!send_command(connection, ".", "2", reply, timeout_seconds))
    return fail(dialogue, "Message send failed. Response: %s\n", reply);
  quit(dialogue);
  close_connection(connection);
  return 0;
}

int smtp_send_plain(const VarList& variables, const OutgoingMail& mail, std::FILE* source, std::size_t max_text_bytes,
                    int timeout_seconds) {
  auto render = [&](LineSink& text) {
    if (render_template(source, text, variables, max_text_bytes)) return true;
    std::printf("Mail text is longer than %zu bytes\n", max_text_bytes);
    return false;
  };
  return smtp_send(mail, render, timeout_seconds);
}
