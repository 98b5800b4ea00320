/*
 * Tests trimmed and trimmed_end against tables of texts and trim sets. Each case checks the result
 * and that the result is a view into the given text.
 */
#include "base/trimmed.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Only characters of around at either end go: \x1f and \xa0 are not "C" white space, and with
// kBlanks a line's \r\n stays.
TEST(Trimmed, DropsTheCharactersAroundTheTextAndKeepsThoseInside) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    std::string_view around;
    std::string_view result;
  };
  // The sv literals keep their NUL bytes, where a plain literal's view would end at the first one.
  // NUL is not white space, so those bytes stay.
  const Case cases[] = {
      {"", base::kWhiteSpace, ""},
      {" \t\n\v\f\r", base::kWhiteSpace, ""},
      {" \t\n\v\f\rword \t\n\v\f\r", base::kWhiteSpace, "word"},
      {"two  words", base::kWhiteSpace, "two  words"},
      {"x", base::kWhiteSpace, "x"},
      {" x", base::kWhiteSpace, "x"},
      {"x ", base::kWhiteSpace, "x"},
      {"\x1f"
       "x\x1f",
       base::kWhiteSpace,
       "\x1f"
       "x\x1f"},                                      // not white space in "C"
      {"\xa0x\xa0", base::kWhiteSpace, "\xa0x\xa0"},  // nor a byte above 127
      {"\0x\0"sv, base::kWhiteSpace, "\0x\0"sv},
      {" \tvalue\t ", base::kBlanks, "value"},
      {" value\r\n", base::kBlanks, "value\r\n"},  // a line's end is no blank
      {"\r\nvalue", base::kBlanks, "\r\nvalue"},
      {"  C:\\shop  ", " ", "C:\\shop"},
      {"\tC:\\shop", " ", "\tC:\\shop"},
  };
  for (const Case& c : cases) {
    const std::string_view result = base::trimmed(c.text, c.around);
    EXPECT_EQ(result, c.result) << '"' << c.text << '"';
    // A view into the text, not a copy.
    EXPECT_TRUE(result.empty() || (result.data() >= c.text.data() && result.end() <= c.text.end()));
  }
  // Without a trim set, the default kWhiteSpace also takes the tab, CR and LF.
  EXPECT_EQ(base::trimmed(" \tdefault\r\n"), "default");
}

TEST(Trimmed, AtTheEndOnlyKeepsTheStart) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    std::string_view around;
    std::string_view result;
  };
  const Case cases[] = {
      {"", base::kWhiteSpace, ""},
      {" \t\n\v\f\r", base::kWhiteSpace, ""},
      {" \tword \t\n\v\f\r", base::kWhiteSpace, " \tword"},
      {"two  words", base::kWhiteSpace, "two  words"},
      {"x", base::kWhiteSpace, "x"},
      {"x ", base::kWhiteSpace, "x"},
      {"x\0"sv, base::kWhiteSpace, "x\0"sv},
      {"line\r\n\r\n", "\r\n", "line"},
      {"\r\nline \r\n", "\r\n", "\r\nline "},
      {"USER01    ", " ", "USER01"},
      {"USER01\t ", " ", "USER01\t"},
      {" 250 ok\r", " \t\r\n", " 250 ok"},
  };
  for (const Case& c : cases) {
    const std::string_view result = base::trimmed_end(c.text, c.around);
    EXPECT_EQ(result, c.result) << '"' << c.text << '"';
    // trimmed_end never moves the start, so the result always begins at the text's first byte,
    // empty results included.
    EXPECT_EQ(result.data(), c.text.data());
  }
  // The default drops the line end but keeps the leading blank and tab.
  EXPECT_EQ(base::trimmed_end(" \tdefault\r\n"), " \tdefault");
}

}  // namespace
