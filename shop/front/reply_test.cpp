// The reply: the answer text in the order it is written, the held text
// written only when asked, and the two places an answer goes.
#include "shop/front/reply.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/child_run.h"

namespace shop {

namespace {

TEST(Reply, WritesHeldTextOnlyWhenAskedAndInItsPlace) {
  TextReply reply;
  reply.hold("held ");
  reply.write("first\n");
  reply.print("%s=%d%c", "n", 7, '\n');
  reply.hold("");
  reply.hold("more\n");
  reply.write_held();
  reply.print("%.3s|%5.2f\n", "abcdef", 2.5);
  EXPECT_EQ(reply.text(), "first\nn=7\nheld more\nabc| 2.50\n");
}

TEST(Reply, PrintKeepsLongTextsAndNulBytesItFormats) {
  TextReply reply;
  const std::string long_text(70000, 'y');
  reply.print("<%s>", long_text.c_str());
  reply.print("a%cb", '\0');
  EXPECT_EQ(reply.text(), "<" + long_text + ">" + std::string("a\0b", 3));
}

TEST(Reply, NothingHeldWritesNothing) {
  TextReply reply;
  reply.write_held();
  reply.write("");
  reply.print("%s", "");
  EXPECT_EQ(reply.text(), "");
}

// A reply starts with nothing held: the run's answer, collected, then
// printed.
TEST(ResponseBuffer, PrintsWhatWasAddedSinceTheLastClear) {
  ProcessResult run = run_in_child([] {
    StreamReply reply(stdout);
    reply.write_held();
    std::printf("|");
    reply.hold("");
    reply.hold("one\n");
    reply.hold(std::string(25000, 'x'));
    reply.write_held();
  });
  EXPECT_EQ(run.out, "|one\r\n" + std::string(25000, 'x'));
}

// On standard output in text mode, as in a run: every line feed goes out as
// "\r\n", and what the stream gets later comes after what was written.
TEST(Reply, StreamReplyWritesAtOnceToTextModeStandardOutput) {
  ProcessResult run = run_in_child([] {
    StreamReply reply(stdout);
    reply.hold("lost\n");
    std::printf("|");
    reply.write("one\n");
    std::printf("|");
    reply.hold("two\n");
    reply.hold(std::string(25000, 'x'));
    reply.write_held();
    std::printf("|end\n");
  });
  EXPECT_EQ(run.out, "|one\r\n|lost\r\ntwo\r\n" + std::string(25000, 'x') + "|end\r\n");
}

}  // namespace

}  // namespace shop
