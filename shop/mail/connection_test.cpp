// The connection layer over a socket pair: what the peer writes, what a
// reply reads as, and the lines that go out.
#include "shop/mail/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "shop/mail/mail_text_sink.h"
#include "shop/mail/send_file_lines.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Our end and the peer's end of a connected pair.
struct Pair {
  int ours = -1;
  int peer = -1;
  Pair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      ours = fds[0];
      peer = fds[1];
    }
  }
  ~Pair() {
    close(ours);
    if (peer >= 0) close(peer);
  }
  // Bytes written before the code reads sit in the socket buffer, so each case can script the
  // whole exchange up front.
  void peer_writes(const std::string& bytes) const {
    ASSERT_EQ(write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Marks the peer end closed so the destructor does not close it again; our reads then see end of
  // stream.
  void peer_closes() {
    close(peer);
    peer = -1;
  }
  std::string peer_reads() const {
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) bytes.append(buffer, std::size_t(n));
    return bytes;
  }
};

struct LineCollector final : LineSink {
  std::vector<std::string> lines;
  void put_line(std::string_view line) override { lines.emplace_back(line); }
};

TEST(SmtpReply, ReadsWholeRepliesAndTellsHowTheyEnded) {
  struct Case {
    const char* name;
    std::string peer_sends;
    bool peer_closes;
    SmtpReply expected;
  };
  // In "only a continuation line before close" the first line is complete, so another line is
  // read. That line ends at once on the close, and its empty text is the result.
  const Case cases[] = {
      {"one line", "220 ready\r\n", false, {"220 ready", ReplyEnd::kComplete}},
      {"trailing blank and CR removed", "250 ok \t \r\n", false, {"250 ok", ReplyEnd::kComplete}},
      {"bare line feed", "250 ok\n", false, {"250 ok", ReplyEnd::kComplete}},
      {"leading blank stays", " 250 ok\r\n", false, {" 250 ok", ReplyEnd::kComplete}},
      {"continued lines, last one counts",
       "250-first\r\n250-second\r\n250 last\r\n",
       false,
       {"250 last", ReplyEnd::kComplete}},
      {"only a continuation line before close", "250-first\r\n", true, {"", ReplyEnd::kClosed}},
      {"four digits are no continuation", "2500-x\r\n", false, {"2500-x", ReplyEnd::kComplete}},
      {"closed at once", "", true, {"", ReplyEnd::kClosed}},
      {"closed without line end", "250 ok", true, {"250 ok", ReplyEnd::kClosed}},
      {"line cut, rest read and dropped",
       std::string(5000, 'x') + "\r\n",
       false,
       {std::string(kReplyLineMaxChars, 'x'), ReplyEnd::kComplete}},
  };
  for (const Case& c : cases) {
    Pair pair;
    pair.peer_writes(c.peer_sends);
    if (c.peer_closes) pair.peer_closes();
    SmtpReply reply = read_reply(pair.ours, 5);
    EXPECT_EQ(reply.text, c.expected.text) << c.name;
    EXPECT_EQ(reply.end, c.expected.end) << c.name;
  }
}

TEST(SmtpReply, SilentPeerTimesOut) {
  // An empty peer, and a reply whose last line lacks its line feed, both wait until the 1-second
  // deadline. The 3-second bound checks that the wait ends.
  for (const std::string& partial : {std::string(), std::string("250-first\r\n250 unfinish")}) {
    Pair pair;
    pair.peer_writes(partial);
    auto start = std::chrono::steady_clock::now();
    SmtpReply reply = read_reply(pair.ours, 1);
    EXPECT_EQ(reply.end, ReplyEnd::kTimedOut) << partial;
    EXPECT_FALSE(reply_accepted(reply, "2")) << partial;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << partial;
  }
}

TEST(SmtpReply, AcceptedByFirstCharacter) {
  EXPECT_TRUE(reply_accepted({"354 go ahead", ReplyEnd::kComplete}, "23"));
  // A closed connection still passes when its text is non-empty; only a timeout or empty text
  // fails outright.
  EXPECT_TRUE(reply_accepted({"250 ok", ReplyEnd::kClosed}, "2"));
  EXPECT_FALSE(reply_accepted({"354 go ahead", ReplyEnd::kComplete}, "2"));
  EXPECT_FALSE(reply_accepted({"", ReplyEnd::kClosed}, "2345"));
}

TEST(SendCommand, SendsTheLineAndJudgesTheReply) {
  Pair pair;
  // The reply is queued before the command is sent; the continued 550 line is skipped and the last
  // line decides.
  pair.peer_writes("550-no\r\n550 such user\r\n");
  SmtpReply reply;
  EXPECT_FALSE(send_command(pair.ours, "RCPT TO: <x@example.com>", "2", reply, 5));
  EXPECT_EQ(reply.text, "550 such user");
  EXPECT_EQ(pair.peer_reads(), "RCPT TO: <x@example.com>\r\n");
}

TEST(SendLine, LongLinesGoOutWhole) {
  Pair pair;
  const std::string line(5000, 'a');
  // 5000 bytes plus "\r\n" come back as 5002.
  EXPECT_EQ(send_line(pair.ours, line), 5002);
  EXPECT_EQ(pair.peer_reads(), line + "\r\n");
}

TEST(MailTextSink, StuffsDotsAndStopsAfterAFailedLine) {
  Pair pair;
  MailTextSink text(pair.ours);
  // Lines starting with a dot get one more dot, any other line goes as it is, and each is followed
  // by "\r\n".
  for (const char* line : {".", "..x", ".hidden", "a.b", "", "end ."}) text.put_line(line);
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(pair.peer_reads(), "..\r\n...x\r\n..hidden\r\na.b\r\n\r\nend .\r\n");
  pair.peer_closes();
  // A line written after the peer has closed fails, and the sink reports it.
  text.put_line("lost");
  EXPECT_TRUE(text.failed());
}

TEST(SendFileLines, EveryLineOfTheFileAndOneAfterTheLastLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Trailing blanks and "\r" are trimmed, and a final line end yields one more empty line. An
  // empty file yields one empty line, and the marker text is an ordinary line here.
  const Case cases[] = {
      {"ends with a line end", "one  \r\ntwo\n", {"one", "two", ""}},
      {"ends without", "one\ntwo", {"one", "two"}},
      {"empty", "", {""}},
      {"end mark is text here", "<THAT'S EOF>\nafter\n", {"<THAT'S EOF>", "after", ""}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir.file("armour.txt"), c.bytes);
    LineCollector sink;
    send_file_lines(dir.file("armour.txt"), sink);
    EXPECT_EQ(sink.lines, c.lines) << c.name;
  }
}

TEST(SendFileLines, MissingFileIsReported) {
  ScratchDir dir;
  ProcessResult run = run_in_child([&] {
    LineCollector sink;
    std::optional<std::string> note = send_file_lines(dir.file("gone.txt"), sink);
    std::fputs(note.value_or("").c_str(), stdout);
    if (!sink.lines.empty()) std::printf("lines sent\n");
  });
  // The note names the path that could not be opened, and nothing reaches the sink, since "lines
  // sent" is absent.
  EXPECT_EQ(run.out, "Could not open file '" + dir.file("gone.txt") + "'\r\n");
}

}  // namespace

}  // namespace shop
