// The MAIL command in the process itself: what the request carries reaches
// the sender, and the sender's outcome decides the answer and the log line.
#include "shop/mail/mail_command.h"

#include <gtest/gtest.h>

#include "shop/common/log.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// These notes are put before the stub senders' own lines, so each case can check that they reach
// the reply unchanged.
const std::string kNotes = "WARNING:  a warning\n";

// What the last sender saw: the envelope, the values and the template left.
std::string seen;

// Records the envelope and values joined by "|", then drains the remaining request lines without
// rendering them; the lines stop at the end mark. It answers sent with no notes, so the reply is
// just "Ok".
MailOutcome record(const MailRequest& mail, Request& request) {
  seen = mail.mail.server + "|" + mail.mail.content_type + "|" + mail.mail.recipient + "|" + mail.mail.subject + "|" +
         mail.mail.sender + "|" + mail.user_id + "|";
  for (const NameValuePair& pair : mail.variables.pairs) seen += pair.name + "=" + pair.value + "|";
  while (std::optional<std::string> line = request.next_long_line()) seen += *line + "|";
  return {MailEnd::kSent, ""};
}

MailOutcome sent(const MailRequest&, Request&) { return {MailEnd::kSent, kNotes}; }
MailOutcome failed(const MailRequest&, Request&) {
  return {MailEnd::kFailed, kNotes + "RCPT TO send failed. Response: 550 no\n"};
}
MailOutcome abandoned(const MailRequest&, Request&) { return {MailEnd::kAbandoned, kNotes + "Given up\n"}; }

// Names are matched exactly, so the case "Sent" below finds no type.
const MailType kTypes[] = {{"record", record}, {"sent", sent}, {"failed", failed}, {"abandoned", abandoned}};

// The log's lines without their time stamps, host and line ends.
std::vector<std::string> log_lines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = read_file(path);
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    // Drops whatever comes before the " MAIL " tag, so each kept line starts with "MAIL".
    std::size_t tag = line.find(" MAIL ");
    lines.push_back(tag == std::string::npos ? line : line.substr(tag + 1));
  }
  return lines;
}

// The request carries an empty user ID and then an empty name line, so there are no values and
// "Dear [name]" is the template.
TEST(MailCommand, SendersOutcomeMakesTheAnswerAndTheLog) {
  struct Case {
    const char* type;
    std::string answer;
    std::vector<std::string> access, error;
  } cases[] = {
      {"sent", kNotes + "Ok\n", {"MAIL Mail sent to bob@example.com"}, {}},
      {"failed", kNotes + "RCPT TO send failed. Response: 550 no\n", {}, {"MAIL to bob@example.com failed."}},
      {"abandoned", kNotes + "Given up\n", {}, {}},
      {"Sent", "Unknown mail type: 'Sent'\n", {}, {"MAIL to bob@example.com failed."}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // Logs go to this case's scratch directory only until clear_log_names, so each case reads only
    // its own lines.
    set_log_names(dir.path() + "/");
    Request request(dir.path() + "/", std::string(c.type) +
                                          "\nlocalhost\ntext/plain\nbob@example.com\nOrder\nshop@example.com\n\n\n"
                                          "Dear [name]\n");
    TextReply reply;
    mail_command(request, reply, kTypes);
    clear_log_names();
    EXPECT_EQ(reply.text(), c.answer) << c.type;
    EXPECT_EQ(log_lines(dir.file("access_log")), c.access) << c.type;
    EXPECT_EQ(log_lines(dir.file("error_log")), c.error) << c.type;
  }
}

// Carriage returns inside envelope lines are dropped: "mail.example.com:2525\r" and "Order\r 7"
// reach the sender as "mail.example.com:2525" and "Order 7". The template lines arrive unrendered,
// and the end mark is never seen.
TEST(MailCommand, SenderGetsTheCleanedEnvelopeTheValuesAndTheTemplate) {
  ScratchDir dir;
  Request request(
      dir.path() + "/",
      std::string("record\nmail.example.com:2525\r\ntext/plain\nbob@example.com\nOrder\r 7\n"
                  "shop@example.com\norders\nname\nBob\nitem\nWidget\n\nDear [name],\nyour [item]\n<THAT'S EOF>\n"));
  TextReply reply;
  mail_command(request, reply, kTypes);
  EXPECT_EQ(seen,
            "mail.example.com:2525|text/plain|bob@example.com|Order 7|shop@example.com|orders|name=Bob|item=Widget|"
            "Dear [name],|your [item]|");
  // The record sender returns empty notes, so the reply holds only the success line.
  EXPECT_EQ(reply.text(), "Ok\n");
}

}  // namespace

}  // namespace shop
