// The template formatter: fields, formats, repetition, amounts in braces,
// expressions inside fields, the file sink and every abort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/file.h"
#include "shop/template/amount_in_words.h"
#include "shop/template/render.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Used as the bound, this leaves room of kNoBound minus the bytes written, which no test text can
// use up.
constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

// Each line is stored followed by "\n", so an expected text has one "\n" per rendered line,
// including a final empty one.
class CollectSink final : public LineSink {
 public:
  void put_line(std::string_view line) override { text.append(line).push_back('\n'); }
  std::string text;
};

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The template goes into a temporary file, rewound so render_template reads it from the start; the
// Stream closes it with fclose.
Stream source_of(const std::string& text) {
  Stream stream(std::tmpfile(), &std::fclose);
  std::fwrite(text.data(), 1, text.size(), stream.get());
  std::rewind(stream.get());
  return stream;
}

VarList make_variables(const Pairs& pairs) {
  VarList list;
  for (const auto& [name, value] : pairs) var_add(list, name, value);
  return list;
}

// Every rendered line followed by "\n".
std::string render(const std::string& source_text, const Pairs& pairs) {
  Stream source = source_of(source_text);
  VarList variables = make_variables(pairs);
  CollectSink sink;
  render_template(source.get(), sink, variables, kNoBound);
  return sink.text;
}

TEST(RenderLine, Fields) {
  struct Case {
    std::string line;
    Pairs variables;
    std::string expected;
  };
  // The words are computed with amount_in_words itself, so these cases check when a brace field
  // becomes words, not the wording.
  const std::string words_1234_50 = amount_in_words(1234.5);
  const std::string words_5 = amount_in_words(5);
  // A width narrower than the value leaves it whole. "%10r" pads 5 with leading blanks, which
  // still reads as one number and becomes words. "%10l" leaves trailing blanks, so the value stays
  // text. "[x]" never reads "&x", and "1e999" becomes words only in braces.
  const Case cases[] = {
      {"Total: [%10r|sum]", {{"sum", "12.5"}}, "Total:       12.5"},
      {"Total: [%10r|sum]", {}, "Total: [sum]"},
      {"<[%5c|x]>", {{"x", "ab"}}, "< ab  >"},
      {"<[%5l|x]><[%5|x]>", {{"x", "ab"}}, "<ab   ><ab   >"},
      {"[%1|x]", {{"x", "abc"}}, "abc"},
      {"[%0r|x]", {{"x", "abc"}}, "abc"},
      {"<[%1023|x]>", {{"x", "a"}}, "<a" + std::string(1022, ' ') + ">"},
      {"[x] [X]", {{"x", "low"}, {"X", "up"}}, "low up"},
      {"[x]", {{"x", "old"}, {"x", "new"}}, "new"},
      {"[x]", {{"&x", "5"}}, "[x]"},
      {"[%4r|a_1]", {{"a_1", "7"}}, "   7"},
      {"plain text, a] stray} closing", {}, "plain text, a] stray} closing"},
      {"[] {}", {}, "[] []"},
      {"{sum}", {{"&sum", "1234.5"}}, words_1234_50},
      {"{sum}", {{"sum", "1234.5"}}, "[sum]"},
      {"{%10r|sum}", {{"&sum", "5"}}, words_5},
      {"{%10l|sum}", {{"&sum", "5"}}, "5         "},
      {"{x}", {{"&x", "abc"}}, "abc"},
      {"{x}", {{"&x", "0x10"}}, "0x10"},
      {"{x}", {{"&x", "1e999"}}, amount_in_words(INFINITY)},
      {"{x}", {{"&x", " -1e999"}}, amount_in_words(-INFINITY)},
      {"{x} {1e308*10}", {{"&x", "1e999"}}, "inf inf"},
      {"[x]", {{"x", "1e999"}}, "1e999"},
      {"[sum*2]", {{"&sum", "1.5"}}, "3.00"},
      {"[2]", {}, "2.00"},
      {"[%8r|price*qty]", {{"&price", "2.5"}, {"&qty", "3"}}, "    7.50"},
      {"{price*qty}", {{"&price", "2.5"}, {"&qty", "3"}}, amount_in_words(7.5)},
      {"{%12l|price*qty}", {{"&price", "2.5"}, {"&qty", "3"}}, "7.50        "},
      {"[x]", {{"x", std::string(100000, 'v')}}, std::string(100000, 'v')},
  };
  // Each case line is a whole template without a line end, so it renders as one line.
  for (const Case& c : cases) EXPECT_EQ(render(c.line, c.variables), c.expected + "\n") << c.line.substr(0, 40);
}

TEST(RenderTemplate, LinesAndRepetition) {
  struct Case {
    const char* name;
    std::string source;
    Pairs variables;
    std::string expected;
  };
  // Only "qty0" exists, so a line repeating both item and qty stops at pass 1.
  const Pairs tea_and_milk = {{"item0", "Tea"}, {"item1", "Milk"}, {"qty0", "2"}};
  // A template ending in "\n" gets one last empty line. In the brace case "p1" lacks "&", so only
  // pass 0 is written. Repetition restarts at 0 on each new line.
  const Case cases[] = {
      {"each pass reads the next index", "- [*item]\nEnd\n", tea_and_milk, "- Tea\n- Milk\nEnd\n\n"},
      {"last line without line end repeats", "Items:\n[*item]", tea_and_milk, "Items:\nTea\nMilk\n"},
      {"a first pass that misses writes nothing", "a\n[*none] text\nb", tea_and_milk, "a\nb\n"},
      {"the first missing field ends it", "[*item] x[*qty]\nend", tea_and_milk, "Tea x2\nend\n"},
      {"repeat fields keep their format", "[%6r|*item]|", tea_and_milk, "   Tea|\n  Milk|\n"},
      {"braces repeat numeric variables", "{*p}", {{"&p0", "2"}, {"p1", "3"}}, amount_in_words(2) + "\n"},
      {"repetition starts again at 0", "[*item]\n[*item]", tea_and_milk, "Tea\nMilk\nTea\nMilk\n"},
      {"other fields stay as they are", "[*item] [x] [2*3]", {{"item0", "Tea"}, {"x", "X"}}, "Tea X 6.00\n"},
      {"the end mark ends the template", "a\n<THAT'S EOF>\nb\n", {}, "a\n"},
      {"trailing blanks are removed", "a \t\r\n\nb", {}, "a\n\nb\n"},
      {"a final line end gives an empty line", "a\n", {}, "a\n\n"},
      {"an empty source gives an empty line", "", {}, "\n"},
      {"long lines are kept whole", std::string(70000, 'x') + "[y]", {{"y", "!"}}, std::string(70000, 'x') + "!\n"},
  };
  // Each case is identified by its name when it fails.
  for (const Case& c : cases) EXPECT_EQ(render(c.source, c.variables), c.expected) << c.name;
}

// The text is bounded: each line counts with one line end, a line that would
// go past the bound is not put, and nothing after it is read.
TEST(RenderTemplate, TextBound) {
  struct Case {
    const char* name;
    std::string source;
    Pairs variables;
    std::size_t max_bytes;
    bool whole;
    std::string expected;
  };
  // The variable x is "abc"; item0 and item1 give two repeat passes, "Tea" and "Milk".
  const Pairs wide = {{"x", "abc"}, {"item0", "Tea"}, {"item1", "Milk"}};
  // "Tea" takes 4 bytes, leaving 4 of 8, but "Milk" needs 5. With 9, both fit and the missing
  // item2 costs nothing. In the dropped-pass case, pass 0 takes 20 + 1 + 1 = 22 bytes, and pass 1,
  // with no room left, is still dropped with a true result.
  const Case cases[] = {
      {"exactly at the bound", "ab\ncd", {}, 6, true, "ab\ncd\n"},
      {"one byte over", "ab\ncd", {}, 5, false, "ab\n"},
      {"the final empty line counts", "ab\n", {}, 3, false, "ab\n"},
      {"the final empty line fits", "ab\n", {}, 4, true, "ab\n\n"},
      {"field values count", "[%10|x]", wide, 10, false, ""},
      {"formatted width fits", "[%10|x]", wide, 11, true, "abc       \n"},
      {"repeat passes count", "[*item]", wide, 8, false, "Tea\n"},
      {"the dropped last pass costs nothing", "[*item]", wide, 9, true, "Tea\nMilk\n"},
      {"a dropped pass is dropped even when too long",
       "[%20|x][*item]",
       {{"x", "abc"}, {"item0", "T"}},
       22,
       true,
       "abc                 T\n"},
      {"a bound of 0 takes no line", "", {}, 0, false, ""},
      {"wide fields stop at the bound", "[%1023|x][%1023|x][%1023|x]", wide, 2000, false, ""},
  };
  for (const Case& c : cases) {
    Stream source = source_of(c.source);
    VarList variables = make_variables(c.variables);
    CollectSink sink;
    EXPECT_EQ(render_template(source.get(), sink, variables, c.max_bytes), c.whole) << c.name;
    EXPECT_EQ(sink.text, c.expected) << c.name;
  }
  // A template cut short leaves the source right after the line that did not fit.
  Stream source = source_of("ab\ncd\nef\n");
  CollectSink sink;
  EXPECT_FALSE(render_template(source.get(), sink, VarList{}, 4));
  // The zeroed buffer keeps the string terminated.
  char rest[16] = {};
  EXPECT_EQ(std::string(std::fgets(rest, sizeof rest, source.get())), "ef\n");
}

// Lookups go through an index of the list; they keep its rules: the newest of
// equal names, names compared byte for byte, "&" only for numeric lookups.
TEST(RenderTemplate, ManyVariables) {
  Pairs pairs;
  std::string line;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    pairs.push_back({"v" + n, "old" + n});
    pairs.push_back({"&v" + n, n});
    // Every third name is given again, and the newer value must win.
    if (i % 3 == 0) pairs.push_back({"v" + n, "new" + n});
    // Only every fifth "V" name exists; the others, and every "w" name, come out in brackets,
    // since names compare byte for byte.
    if (i % 5 == 0) pairs.push_back({"V" + n, "upper" + n});
  }
  for (int i = 0; i < 3000; i += 7) {
    const std::string n = std::to_string(i);
    line += "[v" + n + "][V" + n + "][w" + n + "]{v" + n + "} ";
    expected += (i % 3 == 0 ? "new" : "old") + n + (i % 5 == 0 ? "upper" + n : "[V" + n + "]") + "[w" + n + "]" +
                amount_in_words(i) + " ";
  }
  // The last blank would be removed from the template line, so it is taken off the expected text
  // too.
  line.pop_back();  // a template line loses its trailing blanks
  expected.pop_back();
  EXPECT_EQ(render(line, pairs), expected + "\n");
}

TEST(RenderTemplate, LongValuesAreKeptWhole) {
  // The later, 303-character value must replace "short" and be written whole.
  const std::string value = std::string(300, 'v') + "end";
  EXPECT_EQ(render("[note]|", {{"note", "short"}, {"note", value}}), value + "|\n");
}

TEST(RenderTemplate, FileSinkEndsLinesInTextMode) {
  ScratchDir dir;
  // The file is opened in text mode here, and each line is expected to end in "\r\n" on disk.
  std::FILE* file = os::open_file(dir.file("work"), "w");
  ASSERT_NE(file, nullptr);
  Stream source = source_of("Dear [name],\n\n[*item]: [%5r|*qty]\nBye");
  VarList variables = make_variables({{"name", "Ann"}, {"item0", "Tea"}, {"qty0", "2"}});
  FileSink sink(file);
  render_template(source.get(), sink, variables, kNoBound);
  std::fclose(file);
  EXPECT_EQ(read_file(dir.file("work")), "Dear Ann,\r\n\r\nTea:     2\r\nBye\r\n");
}

// An abort ends the run with its message on standard output and status 0;
// lines that were already written stay in the file.
TEST(RenderTemplate, AbortsEndTheRun) {
  struct Case {
    std::string line;
    Pairs variables;
    std::string output;
  };
  // Every out-of-range width ("-1", "1024" and the overlong digit run) gives this same message.
  const std::string bad_width = "Wrong field width. Should be from 0 to 1023, like [%12c|price]\r\n";
  // A brace field is closed only by "}", so "{abc] x" ends the run. In "{%5r|x*}" the expression
  // lacks a term after "*", and "[price*2]" fails because the expression reads "&price".
  const Case cases[] = {
      {"[abc", {}, "']' or '}' expected\r\n"},
      {"{abc] x", {}, "']' or '}' expected\r\n"},
      {"[ok] [abc", {{"ok", "1"}}, "']' or '}' expected\r\n"},
      {"[%12x|price]", {}, "wrong align char\r\n"},
      {"[%12]", {}, "wrong align char\r\n"},
      {"[%]", {}, "wrong align char\r\n"},
      {"[%12c price]", {}, "No end format symbol found. Should be like [%12c|price]\r\n"},
      {"[%12r]", {}, "No end format symbol found. Should be like [%12c|price]\r\n"},
      {"[%-1|x]", {{"x", "a"}}, bad_width},
      {"[%1024|x]", {{"x", "a"}}, bad_width},
      {"[%99999999999999999999999|x]", {{"x", "a"}}, bad_width},
      {"[1/0]", {}, "Division by zero!\r\n"},
      {"{%5r|x*}", {{"&x", "1"}}, "Illegal term: \r\n\r\n"},
      {"[_a]", {}, "Illegal term: _a\r\n\r\n"},
      {"[price*2]", {{"price", "3"}}, "Variable price is not defined\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ProcessResult run = run_in_child([&] {
      // A binary-mode file, so the expected "before\n" has no "\r".
      std::FILE* file = std::fopen(dir.file("work").c_str(), "wb");
      Stream source = source_of("before\n" + c.line + "\nafter\n");
      VarList variables = make_variables(c.variables);
      FileSink sink(file);
      render_template(source.get(), sink, variables, kNoBound);
      std::printf("returned\n");
    });
    EXPECT_EQ(run.out, c.output) << c.line;
    EXPECT_EQ(run.status, 0) << c.line;
    // Only the line before the failing one reaches the file; the failing line and "after" are
    // never put.
    EXPECT_EQ(read_file(dir.file("work")), "before\n") << c.line;
  }
}

TEST(IsIdentifier, Cases) {
  // A byte above 127 is not a letter, and a name may not start with "_" or a digit.
  const std::pair<const char*, bool> cases[] = {
      {"price", true}, {"A_1", true},  {"z", true},    {"1a", false},   {"_a", false},
      {"", false},     {"a b", false}, {"a-b", false}, {"\xe1", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_identifier(text), expected) << text;
}

}  // namespace

}  // namespace shop
