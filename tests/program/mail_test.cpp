// The MAIL command as the web server runs it, delivering to Postfix's
// smtp-sink on loopback: the envelope, the headers, the rendered text, the
// answer and the log lines, and every failure the sink can be made to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/generated_headers.h"
#include "tests/support/loopback_port.h"
#include "tests/support/mail_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

// A MAIL request in a scratch directory of its own.
MailRun run_mail(const std::vector<std::string>& lines, const std::map<std::string, std::string>& env = {}) {
  // Tests that must look at the directory after the run use the overload that takes a ScratchDir.
  ScratchDir dir;
  return run_mail(dir, lines, env);
}

// Lines 1 to 7 of a plain mail to bob from the shop.
std::vector<std::string> envelope(const std::string& server, const std::string& type = "plain") {
  // In order: mail type, server, content type, recipient, subject and sender, then an empty
  // seventh line. The pairs and the template follow.
  return {type, server, "text/html; charset=koi8-r", "bob@example.com", "Your order 7", "shop@example.com", ""};
}

// Takes the left list by value and appends to it, so a temporary envelope can be extended in one
// expression.
std::vector<std::string> operator+(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A dumped mail from its first header on (smtp-sink's own lines and the
// generated header lines dropped).
std::string mail_text(const std::string& dumped) {
  // Skips the Received line and the two lines after it. With no Received line, or fewer line ends
  // after it, the result is empty.
  std::size_t received = dumped.find("\nReceived: ");
  std::size_t at = received;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = dumped.find('\n', at + 1);
  return at == std::string::npos ? "" : without_generated_headers(dumped.substr(at + 1));
}

// Gives only the first field of that name, or "(none)". A field on the last line with no line end
// runs to the end, since npos - at is taken as a length.
std::string dumped_field(const std::string& dumped, const std::string& name) {
  std::size_t at = dumped.find(name + ": ");
  if (at == std::string::npos) return "(none)";
  at += name.size() + 2;
  return dumped.substr(at, dumped.find('\n', at) - at);
}

// The one access-log line of a delivered mail and the one error-log line of a failed one, for the
// recipient of envelope().
const std::vector<std::string> kOk = {"unknown MAIL Mail sent to bob@example.com"};
const std::vector<std::string> kFailed = {"unknown MAIL to bob@example.com failed."};

TEST(Mail, DeliversTheRenderedOrderMail) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  // A 2000-character line checks that long template lines arrive whole.
  const std::string long_line(2000, 'w');
  // The pair named &price is referred to as price in the template. [*item] repeats its line for
  // item0 and item1, and [%3r|*qty] right-aligns each quantity in three characters.
  MailRun run = run_mail(envelope(sink.server()) + std::vector<std::string>{"name",
                                                                            "Bob",
                                                                            "item0",
                                                                            "Tea",
                                                                            "qty0",
                                                                            "2",
                                                                            "item1",
                                                                            "Milk",
                                                                            "qty1",
                                                                            "10",
                                                                            "&price",
                                                                            "1.5",
                                                                            "",
                                                                            "Dear [name],",
                                                                            ".",
                                                                            "..",
                                                                            ".signature",
                                                                            "Items:",
                                                                            "- [*item] x [%3r|*qty]",
                                                                            "Total: [price*2+1]",
                                                                            long_line});
  EXPECT_EQ(run.answer, "Ok\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.access_log, kOk);
  EXPECT_TRUE(run.error_log.empty());
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(dumped_field(mails[0], "X-Mail-Args"), "<shop@example.com>");
  EXPECT_EQ(dumped_field(mails[0], "X-Rcpt-Args"), "<bob@example.com>");
  // Lines beginning with a dot arrive as written through the SMTP data phase. price*2+1 with price
  // 1.5 gives 4, printed as 4.00, and quantity 2 becomes '  2' while 10 becomes ' 10'.
  EXPECT_EQ(mail_text(mails[0]),
            "Content-type: text/html; charset=koi8-r\n"
            "From: shop@example.com\n"
            "To: bob@example.com\n"
            "Subject: Your order 7\n"
            "\n"
            "Dear Bob,\n"
            ".\n"
            "..\n"
            ".signature\n"
            "Items:\n"
            "- Tea x   2\n"
            "- Milk x  10\n"
            "Total: 4.00\n" +
                long_line + "\n\n\n");
}

TEST(Mail, HeloNameFromLocalAddr) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string helo;
  };
  // Without LOCAL_ADDR the HELO name is tradewell, and an empty value gives an empty name. A
  // 1018-character value is used as it is, while a 1019-character one falls back to tradewell.
  const Case cases[] = {
      {{}, "tradewell"},
      {{{"LOCAL_ADDR", "192.0.2.7"}}, "192.0.2.7"},
      {{{"LOCAL_ADDR", ""}}, ""},
      {{{"LOCAL_ADDR", std::string(1018, 'n')}}, std::string(1018, 'n')},
      {{{"LOCAL_ADDR", std::string(1019, 'n')}}, "tradewell"},
  };
  for (const Case& c : cases) {
    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    MailRun run = run_mail(envelope(sink.server()) + std::vector<std::string>{"", "hello"}, c.env);
    EXPECT_EQ(run.answer, "Ok\n") << c.helo;
    std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u) << c.helo;
    EXPECT_EQ(dumped_field(mails[0], "X-Helo-Args"), c.helo);
  }
}

TEST(Mail, ValuesFromTheRequest) {
  struct Case {
    const char* name;
    std::vector<std::string> after_envelope;
    std::string text;
  };
  // A placeholder with no pair stays as written, and a repeated name takes its last value. <THAT'S
  // EOF> ends the template, so the line after it is not sent.
  const Case cases[] = {
      {"no pairs", {"", "Hi [name]"}, "Hi [name]\n\n"},
      {"later pair wins", {"name", "Ann", "name", "Bob", "", "Hi [name]"}, "Hi Bob\n\n"},
      {"end mark ends the template", {"name", "Bob", "", "Hi [name]", "<THAT'S EOF>", "not sent"}, "Hi Bob\n"},
  };
  for (const Case& c : cases) {
    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    MailRun run = run_mail(envelope(sink.server()) + c.after_envelope);
    EXPECT_EQ(run.answer, "Ok\n") << c.name;
    std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u) << c.name;
    std::string text = mail_text(mails[0]);
    // Only the body after the blank line that ends the headers is compared, with one extra line
    // end after the rendered text.
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), c.text + "\n") << c.name;
  }
}

TEST(Mail, CarriageReturnsCannotAddHeadersOrRecipients) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  // Each field carries a carriage return followed by text that would be a new header or SMTP
  // command if the return were passed on.
  MailRun run = run_mail({"plain", sink.server(), "text/plain\rBcc: eve@example.com",
                          "bob@example.com>\rRCPT TO:<eve@example.com", "Hi\rBcc: eve@example.com", "shop@example.com",
                          "", "", "text"});
  EXPECT_EQ(run.answer, "Ok\n");
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  // The return is dropped and the rest is kept, so the recipient stays one address string given to
  // a single RCPT command.
  EXPECT_EQ(dumped_field(mails[0], "X-Rcpt-Args"), "<bob@example.com>RCPT TO:<eve@example.com>");
  // A second X-Rcpt-Args would mean the sink saw a second RCPT command.
  EXPECT_EQ(mails[0].find("X-Rcpt-Args", mails[0].find("X-Rcpt-Args") + 1), std::string::npos);
  EXPECT_EQ(mail_text(mails[0]),
            "Content-type: text/plainBcc: eve@example.com\n"
            "From: shop@example.com\n"
            "To: bob@example.com>RCPT TO:<eve@example.com\n"
            "Subject: HiBcc: eve@example.com\n"
            "\n"
            "text\n\n\n");
  EXPECT_EQ(run.access_log,
            std::vector<std::string>{"unknown MAIL Mail sent to bob@example.com>RCPT TO:<eve@example.com"});
}

TEST(Mail, ServerRefusalsAndDisconnects) {
  struct Case {
    std::vector<std::string> options;
    std::string answer;
  };
  const std::string rejected = "500 5.3.0 Error: command failed";
  // smtp-sink's -f rejects the named command with the 500 reply below and -r rejects it with a 450
  // reply. -Q answers it with 421 and closes, and -q closes with no reply, which leaves the
  // response text empty.
  const Case cases[] = {
      {{"-f", "CONNECT"}, "Bad SMTP response: " + rejected + "\n"},
      {{"-f", "HELO"}, "HELO send failed. Response: " + rejected + "\n"},
      {{"-f", "MAIL"}, "MAIL FROM send failed. Response: " + rejected + "\n"},
      {{"-r", "MAIL"}, "MAIL FROM send failed. Response: 450 4.3.0 Error: command failed\n"},
      {{"-f", "RCPT"}, "RCPT TO send failed. Response: " + rejected + "\n"},
      {{"-f", "DATA"}, "DATA send failed. Response: " + rejected + "\n"},
      {{"-f", "."}, "Message send failed. Response: " + rejected + "\n"},
      {{"-Q", "RCPT"}, "RCPT TO send failed. Response: 421 4.0.0 Server closing connection\n"},
      {{"-q", "HELO"}, "HELO send failed. Response: \n"},
      {{"-q", "DATA"}, "DATA send failed. Response: \n"},
      {{"-q", "."}, "Message send failed. Response: \n"},
  };
  for (const Case& c : cases) {
    SmtpSink sink(c.options);
    ASSERT_TRUE(sink.ok());
    MailRun run = run_mail(envelope(sink.server()) + std::vector<std::string>{"", "text"});
    EXPECT_EQ(run.answer, c.answer) << c.options[0] << " " << c.options[1];
    // A refused or dropped delivery still exits with status 0; the failure shows only in the
    // answer and the error log.
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.access_log.empty()) << c.options[1];
    EXPECT_EQ(run.error_log, kFailed) << c.options[1];
  }
}

TEST(Mail, NoConnection) {
  // The port comes from free_loopback_port and is expected to have no listener, so the connect is
  // refused.
  const std::string closed_port = "127.0.0.1:" + std::to_string(free_loopback_port());
  // A refused port, an unresolvable name with and without a port, a port above 65535 and an empty
  // server all give the same answer, naming the server as it was given.
  for (const std::string& server :
       {closed_port, std::string("mail.nosuch.invalid"), std::string("mail.nosuch.invalid:2525"),
        std::string("127.0.0.1:99999"), std::string("")}) {
    MailRun run = run_mail(envelope(server) + std::vector<std::string>{"", "text"});
    EXPECT_EQ(run.answer, "Could not open connection to SMTP server: " + server + "\n");
    EXPECT_TRUE(run.access_log.empty()) << server;
    EXPECT_EQ(run.error_log, kFailed) << server;
  }
}

// A rendered text over the mail limit (each line with one line end) is not
// sent: the answer says so, the failure is logged, the server keeps nothing.
TEST(Mail, TextLimit) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    int wide_lines;  // lines of 1023 characters, then the final empty line
    bool sent;
  };
  const std::map<std::string, std::string> limit_3073 = {{"TRADEWELL_MAX_MAIL_BYTES", "3073"}};
  // Each wide line renders to 1023 characters plus a line end, 1024 bytes, and the last line adds
  // 1. At the default limit of 1048576, 1023 lines give 1047553 bytes and are sent, while 1024
  // lines give 1048577 and are not. For the configured cases, 3 lines give 3073 bytes, sent at a
  // limit of 3073 and refused at 3072.
  const Case cases[] = {
      {"default, under the limit", {}, 1023, true},
      {"default, over the limit", {}, 1024, false},
      {"configured, at the limit", limit_3073, 3, true},
      {"configured, one byte over", {{"TRADEWELL_MAX_MAIL_BYTES", "3072"}}, 3, false},
  };
  std::size_t mails = 0;
  for (const Case& c : cases) {
    std::vector<std::string> lines = envelope(sink.server());
    // Each pair v0, v1, ... holds x, and the template line [%1023|*v] repeats for every v pair,
    // padding x to 1023 characters.
    for (int i = 0; i < c.wide_lines; ++i) lines.insert(lines.end(), {"v" + std::to_string(i), "x"});
    lines.insert(lines.end(), {"", "[%1023|*v]"});
    MailRun run = run_mail(lines, c.env);
    if (c.sent) {
      ++mails;
      EXPECT_EQ(run.answer, "Ok\n") << c.name;
      EXPECT_EQ(run.access_log, kOk) << c.name;
    } else {
      // The limit in the answer is the configured value, or 1048576 when none is set.
      const std::string limit = c.env.empty() ? "1048576" : c.env.begin()->second;
      EXPECT_EQ(run.answer, "Mail text is longer than " + limit + " bytes\n") << c.name;
      EXPECT_EQ(run.error_log, kFailed) << c.name;
    }
    // One sink serves every case, so the count of mails is cumulative.
    ASSERT_EQ(sink.mails().size(), mails) << c.name;
  }
  const std::string wide_line = "x" + std::string(1022, ' ') + "\n";
  // The last mail is the one sent at the configured limit: three padded lines and the final empty
  // line.
  EXPECT_EQ(received_mail(sink.mails().back()).text, wide_line + wide_line + wide_line + "\n");
}

// A MAIL request over the request limit never reaches the server.
TEST(Mail, RequestOverTheLimitIsNotSent) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  // Envelope, pairs and the 400-character line together exceed 400 bytes, so the request is
  // refused before anything reaches the sink.
  MailRun run = run_mail(envelope(sink.server()) + std::vector<std::string>{"", std::string(400, 't')},
                         {{"TRADEWELL_MAX_REQUEST_BYTES", "400"}});
  EXPECT_EQ(run.answer, "Request is longer than 400 bytes\n");
  EXPECT_TRUE(run.access_log.empty());
  EXPECT_TRUE(sink.mails().empty());
}

TEST(Mail, UnknownTypesSendNothing) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  // Types are matched exactly: upper case, an empty type and one with a control character are all
  // refused. The answer quotes the type as given.
  for (const std::string type : {"PLAIN", "PGP", "", "plain\x01"}) {
    MailRun run = run_mail(envelope(sink.server(), type) + std::vector<std::string>{"name", "Bob", "", "text"});
    EXPECT_EQ(run.answer, "Unknown mail type: '" + type + "'\n");
    EXPECT_TRUE(run.access_log.empty()) << type;
    EXPECT_EQ(run.error_log, kFailed) << type;
  }
  EXPECT_TRUE(sink.mails().empty());
}

}  // namespace
