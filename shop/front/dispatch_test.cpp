// Commands run in this process: a request built from text, dispatched
// through a table, the reply's exact bytes.
#include "shop/front/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "shop/front/banners.h"

namespace shop {

namespace {

// Answers what it read: its first argument cut to 4 characters, the next
// line whole, then the pairs up to an empty line, and whether the lines ended.
void cmd_echo(Request& request, Reply& reply) {
  std::string field;
  const bool got_field = request.next_arg(field, 4);
  const std::optional<std::string> long_line = request.next_long_line();
  NameValueList pairs;
  request.read_pairs(pairs);
  reply.print("%d[%s] %s\n", got_field, field.c_str(), long_line ? long_line->c_str() : "(end mark)");
  for (const NameValuePair& pair : pairs.pairs) reply.print("%s:%s\n", pair.name.c_str(), pair.value.c_str());
  reply.write(request.ended() ? "ended\n" : "more\n");
}

const CommandEntry kTable[] = {{"CHECK", cmd_check}, {"VERSION", cmd_version}, {"ECHO", cmd_echo}, {"ECHO", cmd_check}};

std::string answer(const std::string& command, const std::string& lines) {
  Request request("db/", lines);
  TextReply reply;
  dispatch(kTable, command, request, reply);
  return reply.text();
}

TEST(Dispatch, RunsTheFirstRowOfTheNameAndAnswersTheRestUnknown) {
  const struct {
    const char* command;
    std::string lines;
    std::string reply;
  } cases[] = {
      {"CHECK", "ignored\n", "Ok\n"},
      {"VERSION", "", "Ok\nVelcora Tradewell 3.41 (POSIX)\n"},
      {"ECHO", "abcdef\n  long line \t\na=1\nb=2\na=3\n\nleft\n", "1[abcd]   long line\na:3\nb:2\nmore\n"},
      {"ECHO", "x\n<THAT'S EOF>\n", "1[x] (end mark)\nended\n"},
      {"ECHO", "", "0[] \nended\n"},
      {"check", "", "Command 'check' is not implemented\n"},
      {"", "", "Command '' is not implemented\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.command, c.lines), c.reply) << c.command << " " << c.lines;
}

TEST(Request, GivesItsDirectoryAndReadsItsLinesOnce) {
  Request request("C:\\shop\\", std::string("one\ntwo\0hidden\nthree", 20));
  EXPECT_EQ(request.database_dir(), "C:\\shop\\");
  std::string field;
  EXPECT_TRUE(request.next_arg(field, 255));
  EXPECT_EQ(field, "one");
  EXPECT_TRUE(request.next_arg(field, 255));
  EXPECT_EQ(field, "two");
  EXPECT_FALSE(request.ended());
  EXPECT_TRUE(request.next_arg(field, 255));
  EXPECT_EQ(field, "three");
  EXPECT_FALSE(request.next_arg(field, 255));
  EXPECT_EQ(field, "");
  EXPECT_TRUE(request.ended());
}

}  // namespace

}  // namespace shop
