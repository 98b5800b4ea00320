/*
 * Exercises the line readers on in-memory streams: the results and texts of successive reads,
 * splitting against cutting of long lines, the fatal NUL check inside a child process, the
 * unbounded reader's trimming, and pair lists with their bound and field cuts.
 */
#include "shop/common/line_readers.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/child_run.h"

namespace shop {

using namespace std::string_literals;

namespace {

// `text` is declared before `file`, so it is built first and the stream reads from this object's
// own copy of the bytes.
struct Stream {
  explicit Stream(const std::string& bytes) : text(bytes), file(fmemopen(text.data(), text.size(), "r")) {}
  ~Stream() { std::fclose(file); }
  std::string text;
  std::FILE* file;
};

struct LineCase {
  std::string input;
  std::size_t max_chars;
  // An entry with a negative result checks only the result, not the text.
  std::vector<std::pair<int, std::string>> reads;  // result and text of successive calls
};

// Each case reads the same stream several times in a row.
TEST(ReadLine, ResultsAndTexts) {
  std::string long_line(1500, 'x');
  std::string exact(1023, 'y');
  const LineCase cases[] = {
      {"abc\r\n", 1023, {{3, "abc"}, {-1, ""}}},
      {"\n", 1023, {{0, ""}, {-1, ""}}},
      {"<THAT'S EOF>\nnext\n", 1023, {{0, "<THAT'S EOF>"}, {4, "next"}}},
      {"", 1023, {{-1, ""}}},
      {"last", 1023, {{4, "last"}, {-1, ""}}},
      {"a\r\r\n\nb", 1023, {{1, "a"}, {0, ""}, {1, "b"}}},
      {long_line + "\n", 1023, {{1023, long_line.substr(0, 1023)}, {477, long_line.substr(0, 477)}, {-1, ""}}},
      // A line that fills the buffer exactly takes its line feed along.
      {exact + "\nz\n", 1023, {{1023, exact}, {1, "z"}}},
      {"ab\0cd\n"s, 1023, {{2, "ab"}, {-1, ""}}},
      // Only line ends go, and only at the end.
      {"\r\tab \t\r\n", 1023, {{6, "\r\tab \t"}}},
  };
  for (const LineCase& c : cases) {
    Stream stream(c.input);
    // The reads continue on one stream, so each step sees what the previous read left behind.
    for (const auto& [result, text] : c.reads) {
      std::string line;
      EXPECT_EQ(read_line(stream.file, line, c.max_chars), result) << c.input.substr(0, 20);
      if (result >= 0) {
        EXPECT_EQ(line, text) << c.input.substr(0, 20);
      }
    }
  }
}

// A 40-character line at a bound of 31 is cut to 31, and its last 9 characters and line feed are
// dropped, so the next read gets "next".
TEST(ReadLine, WholeLineCutsAndDropsTheRest) {
  Stream stream(std::string(40, 'c') + "\nnext\n");
  std::string line;
  EXPECT_EQ(read_whole_line(stream.file, line, 31), 31);
  EXPECT_EQ(line, std::string(31, 'c'));
  EXPECT_EQ(read_whole_line(stream.file, line, 31), 4);
  EXPECT_EQ(line, "next");
}

TEST(ReadLine, LeadingNulIsTheLengthCheck) {
  // Run in a child because the failed check ends the process. The expected output and status 0
  // show the check's text, and "not reached" is never printed.
  ProcessResult run = run_in_child([] {
    std::string input("\0abc\n", 5);
    Stream stream(input);
    std::string line;
    read_line(stream.file, line);
    std::printf("not reached\n");
  });
  EXPECT_EQ(run.out, "ASSERT: LEN < 0\r\n");
  EXPECT_EQ(run.status, 0);
}

// The end mark followed by blanks is trimmed and then matches, giving none. The empty line and the
// end of input that follow both give "".
TEST(ReadLongLine, TrimsAndEnds) {
  std::string big(5000, 'q');
  Stream stream("a b  \t\r\n" + big + "\n<THAT'S EOF>  \n\n");
  EXPECT_EQ(read_long_line(stream.file), "a b");
  EXPECT_EQ(read_long_line(stream.file), big);
  EXPECT_EQ(read_long_line(stream.file), std::nullopt);
  EXPECT_EQ(read_long_line(stream.file), "");
  EXPECT_EQ(read_long_line(stream.file), "");  // end of input is an empty text, not none
}

// Only the end is trimmed; white space at the start stays.
TEST(ReadLongLine, KeepsWhatTheLineStartsWith) {
  Stream stream(" \t\ra b \n");
  EXPECT_EQ(read_long_line(stream.file), " \t\ra b");
}

TEST(ReadPairs, FirstPlaceLastValue) {
  // "x=1=2" splits at the first "=", and "=empty" gives an empty name. The empty line ends the
  // list, so "after" is never read.
  Stream stream("email=first\nname=Bob\nemail=second\nx=1=2\n=empty\n\nafter=ignored\n");
  NameValueList list;
  nvl_add(list, "stale", "dropped");
  // The stale pair is dropped by `nvl_init` before reading, which leaves 4 pairs.
  read_pairs(stream.file, list);
  ASSERT_EQ(list.pairs.size(), 4u);
  EXPECT_EQ(list.pairs[0].name, "email");
  EXPECT_EQ(list.pairs[0].value, "second");
  EXPECT_EQ(list.pairs[1].name, "name");
  EXPECT_STREQ(nvl_get(list, "x"), "1=2");
  EXPECT_STREQ(nvl_get(list, ""), "empty");

  EXPECT_EQ(pair_lines(list), "email=second\nname=Bob\nx=1=2\n=empty\n");
}

TEST(ReadPairs, StopsOnceTheListOutgrowsItsBound) {
  Stream stream("a=1\nb=2\na=3\nc=4\nd=5\n");
  NameValueList list;
  // a, b, a again and c give 3 pairs, one more than the bound, so "d=5" is left unread.
  read_pairs(stream.file, list, 2);  // a repeated name is no new pair
  ASSERT_EQ(list.pairs.size(), 3u);
  EXPECT_STREQ(nvl_get(list, "a"), "3");
  EXPECT_STREQ(nvl_get(list, "c"), "4");
  std::string line;
  EXPECT_EQ(read_line(stream.file, line), 3);  // the rest is left unread
  EXPECT_EQ(line, "d=5");
}

TEST(ReadPairs, StopsAtLineWithoutEqualsAndCutsLongFields) {
  // The 901-character line fits in one 1023-character read; only the fields are cut to 255.
  Stream stream(std::string(300, 'n') + "=" + std::string(600, 'v') + "\nplain\nlater=1\n");
  NameValueList list;
  read_pairs(stream.file, list);
  ASSERT_EQ(list.pairs.size(), 1u);
  EXPECT_EQ(list.pairs[0].name, std::string(255, 'n'));
  EXPECT_EQ(list.pairs[0].value, std::string(255, 'v'));
  std::string line;
  EXPECT_EQ(read_line(stream.file, line), 7);  // the line without "=" was consumed
}

}  // namespace

}  // namespace shop
