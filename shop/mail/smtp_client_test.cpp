// The SMTP dialogue against a scripted server: replies of several lines,
// rejects after the final ".", silence and the exact bytes sent; and against
// smtp-sink aborting while the text is still coming. Each dialogue runs on
// the test's own thread (a child forked beside the server thread could find
// the allocator locked), with the answer it gives.
#include "shop/mail/smtp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/generated_headers.h"
#include "tests/support/scripted_smtp_server.h"
#include "tests/support/smtp_sink.h"

namespace shop {

namespace {

// One second keeps the timeout cases quick, and each case must finish within the bounds checked
// below.
constexpr int kShortTimeout = 1;

// The server is left empty here and filled in by send_mail from the running test server.
const OutgoingMail kMail = {.server = "",
                            .recipient = "bob@example.com",
                            .subject = "Order 7",
                            .sender = "shop@example.com",
                            .content_type = "text/plain"};

// The default writer gives two lines and a whole text, which produces the "first", "second" body
// seen in the expected bytes.
WrittenText two_lines(LineSink& text) {
  text.put_line("first");
  text.put_line("second");
  return {};
}

// status works like an exit code: 0 only when the mail was sent, 1 otherwise.
struct SendResult {
  int status = -1;
  std::string out;
};

SendResult send_mail(OutgoingMail mail, const std::string& server, const MailTextWriter& write_text) {
  mail.server = server;
  // LOCAL_ADDR is unset so the HELO line is always "HELO tradewell", as the expected bytes assume.
  unsetenv("LOCAL_ADDR");
  MailOutcome outcome = smtp_send(mail, write_text, kShortTimeout);
  return {outcome.end == MailEnd::kSent ? 0 : 1, outcome.answer};
}

SendResult send_to(const ScriptedSmtpServer& server, const MailTextWriter& write_text = two_lines,
                   const OutgoingMail& mail = kMail) {
  return send_mail(mail, server.server(), write_text);
}

// These are the exact commands the client sends for kMail before the text, each ended by CR LF.
const std::string kDialogueUpToData =
    "HELO tradewell\r\n"
    "MAIL FROM: <shop@example.com>\r\n"
    "RCPT TO: <bob@example.com>\r\n"
    "DATA\r\n";
// The four fixed header lines and the blank line. The generated Date, Message-ID and MIME-Version
// lines are removed from the received bytes before comparing.
const std::string kHeaders =
    "Content-type: text/plain\r\n"
    "From: shop@example.com\r\n"
    "To: bob@example.com\r\n"
    "Subject: Order 7\r\n"
    "\r\n";

TEST(SmtpSend, DeliversAndSendsExactlyTheseBytes) {
  ScriptedSmtpServer server;
  // A 3000-character line passes unchanged, so there is no line length limit, and "." and ".." go
  // out as ".." and "...".
  const std::string long_line(3000, 'L');
  SendResult run = send_to(server, [&](LineSink& text) {
    for (const std::string& line : {std::string("Dear Bob,"), std::string("."), std::string(".."), long_line})
      text.put_line(line);
    return WrittenText{};
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(without_generated_headers(server.received()),
            kDialogueUpToData + kHeaders + "Dear Bob,\r\n..\r\n...\r\n" + long_line + "\r\n.\r\nQUIT\r\n");
}

TEST(SmtpSend, LineBreaksCannotAddHeadersOrCommands) {
  ScriptedSmtpServer server;
  OutgoingMail mail = kMail;
  // Each field carries a CR, an LF or both. The expected bytes show them removed, so the would-be
  // extra RCPT TO and Bcc stay inside one line instead of becoming a command or a header.
  mail.recipient = "bob@example.com>\rRCPT TO: <eve@example.com";
  mail.sender = "shop@example.com\n";
  mail.subject = "Hi\r\nBcc: eve@example.com";
  mail.content_type = "text/plain\r";
  SendResult run = send_to(server, two_lines, mail);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(without_generated_headers(server.received()),
            "HELO tradewell\r\n"
            "MAIL FROM: <shop@example.com>\r\n"
            "RCPT TO: <bob@example.com>RCPT TO: <eve@example.com>\r\n"
            "DATA\r\n"
            "Content-type: text/plain\r\n"
            "From: shop@example.com\r\n"
            "To: bob@example.com>RCPT TO: <eve@example.com\r\n"
            "Subject: HiBcc: eve@example.com\r\n"
            "\r\n"
            "first\r\nsecond\r\n.\r\nQUIT\r\n");
}

TEST(SmtpSend, RepliesOfSeveralLines) {
  struct Case {
    const char* name;
    SmtpScript script;
    std::string out;  // "" when delivered
    std::string received_tail;
  };
  // Only the last line of a continued reply decides the outcome and is shown, and QUIT follows a
  // reject.
  const Case cases[] = {
      {"continued greeting and HELO reply pass",
       {.greeting = "220-mail.example.com\r\n220-more text\r\n220 ready\r\n",
        .replies = {{"HELO", "250-mail.example.com\r\n250-8BITMIME\r\n250 HELP\r\n"}}},
       "",
       "second\r\n.\r\nQUIT\r\n"},
      {"last line of a continued reject is shown",
       {.replies = {{"RCPT", "550-5.1.1 first part\r\n550-5.1.1 second part\r\n550 5.1.1 no such user\r\n"}}},
       "RCPT TO send failed. Response: 550 5.1.1 no such user\n",
       "RCPT TO: <bob@example.com>\r\nQUIT\r\n"},
      {"continuation that the last line turns into a reject",
       {.replies = {{"MAIL", "250-looks fine\r\n451 4.3.0 but is not\r\n"}}},
       "MAIL FROM send failed. Response: 451 4.3.0 but is not\n",
       "MAIL FROM: <shop@example.com>\r\nQUIT\r\n"},
  };
  for (const Case& c : cases) {
    ScriptedSmtpServer server(c.script);
    SendResult run = send_to(server);
    EXPECT_EQ(run.status, c.out.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_TRUE(server.received().ends_with(c.received_tail)) << c.name << ": " << server.received();
  }
}

TEST(SmtpSend, ReplyAfterTheFinalDotDecides) {
  struct Case {
    std::string reply;
    int status;
    std::string out;
  };
  // A 354 after the dot is not 2xx, so it counts as a failure even though DATA accepts it. QUIT is
  // sent in every case.
  const Case cases[] = {
      {"250 2.0.0 queued as 1234\r\n", 0, ""},
      {"554 5.7.1 message rejected\r\n", 1, "Message send failed. Response: 554 5.7.1 message rejected\n"},
      {"451-4.3.0 try\r\n451 4.3.0 again later\r\n", 1, "Message send failed. Response: 451 4.3.0 again later\n"},
      {"354 more?\r\n", 1, "Message send failed. Response: 354 more?\n"},
  };
  for (const Case& c : cases) {
    ScriptedSmtpServer server({.replies = {{".", c.reply}}});
    SendResult run = send_to(server);
    EXPECT_EQ(run.status, c.status) << c.reply;
    EXPECT_EQ(run.out, c.out) << c.reply;
    EXPECT_TRUE(server.received().ends_with("second\r\n.\r\nQUIT\r\n")) << c.reply;
  }
}

TEST(SmtpSend, SilentServerIsATimeOut) {
  struct Case {
    const char* name;
    SmtpScript script;
    std::string received;
  };
  // Silence at each stage must give the timeout line. Because no reply completed, no QUIT follows,
  // and the received bytes end at the last command sent.
  const Case cases[] = {
      {"no greeting", {.greeting = ""}, ""},
      {"no reply to HELO", {.replies = {{"HELO", ""}}}, "HELO tradewell\r\n"},
      {"no reply to DATA", {.replies = {{"DATA", ""}}}, kDialogueUpToData},
      {"no reply after the final dot",
       {.replies = {{".", ""}}},
       kDialogueUpToData + kHeaders + "first\r\nsecond\r\n.\r\n"},
  };
  for (const Case& c : cases) {
    ScriptedSmtpServer server(c.script);
    auto start = std::chrono::steady_clock::now();
    SendResult run = send_to(server);
    // Four seconds allows the one-second wait plus setup, and fails a client that waits several
    // times as long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "No response from SMTP server " + server.server() + " within 1 seconds\n") << c.name;
    const std::string received = server.received();
    // Headers are stripped only when the text was sent, which the blank line after them shows.
    EXPECT_EQ(received.find("\r\n\r\n") == std::string::npos ? received : without_generated_headers(received),
              c.received)
        << c.name << ": no QUIT to a server out of step";
  }
}

}  // namespace

TEST(SmtpSend, ServerThatAbortsDuringTheTextIsAFailure) {
  SmtpSink sink({"-A", "0"});
  ASSERT_TRUE(sink.ok());
  auto start = std::chrono::steady_clock::now();
  // About 10 MB of text gives the server time to abort mid-text. The client must notice the failed
  // send, show the 550 reply and finish within five seconds.
  SendResult run = send_mail(kMail, sink.server(), [](LineSink& text) {
    for (int i = 0; i < 100000; ++i) text.put_line(std::string(100, 't'));
    return WrittenText{};
  });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Message send failed. Response: 550 This violates SMTP\n");
}

}  // namespace shop
