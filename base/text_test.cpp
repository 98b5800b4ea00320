// Character classes and integers read from text.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/ascii.h"
#include "base/decimal.h"

namespace {

TEST(AsciiClasses, OnlyAsciiBytesHaveAClassOrACase) {
  std::string classes;
  // Walks all 256 byte values in order and records a letter for each class or case change, so the
  // expected string also fixes which bytes fall where.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (base::is_ascii_letter(c)) classes += 'L';
    if (base::is_ascii_digit(c)) classes += 'D';
    if (base::is_ascii_hex_digit(c)) classes += 'X';
    if (base::is_ascii_space(c)) classes += 'S';
    // U marks bytes that ascii_upper changes, the lower-case letters; W marks those ascii_lower
    // changes, the upper-case ones.
    if (base::ascii_upper(c) != c) classes += 'U';
    if (base::ascii_lower(c) != c) classes += 'W';
  }
  auto times = [](int n, std::string_view text) {
    std::string repeated;
    for (int i = 0; i < n; ++i) repeated += text;
    return repeated;
  };
  // \t to \r and the blank; 0-9; A-F, G-Z; a-f, g-z. Nothing above 127.
  EXPECT_EQ(classes,
            times(6, "S") + times(10, "DX") + times(6, "LXW") + times(20, "LW") + times(6, "LXU") + times(20, "LU"));
  // Bytes above 127 pass through the string version unchanged.
  EXPECT_EQ(base::ascii_upper("caf\xe9 \xc4z9"), "CAF\xe9 \xc4Z9");
}

TEST(AsciiClasses, ContainsIgnoringCase) {
  struct Case {
    std::string_view text, part;
    bool found;
  };
  // An empty part is found even in an empty text, because the scan still tries position 0 when 0 +
  // 0 <= 0. Bytes above 127 must match exactly.
  const Case cases[] = {
      {"HTTP/1.0 200 OK", "http/", true},
      {"X-Go-Away-Message: no", "x-go-away-message", true},
      {"Ann <ann@example.com>", "ANN@EX", true},
      {"abc", "abcd", false},
      {"", "", true},
      {"abc", "", true},
      {"\xc4\xe4", "\xe4\xe4", false},
      {"xxab", "AB", true},
      {"a-b", "A_B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base::contains_ignoring_case(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(ReadInteger, Cases) {
  using enum base::IntegerRange;
  struct Case {
    std::string_view text;
    long long min, max;
    long long value;
    std::size_t length;
    base::IntegerRange range;
  };
  // Length counts white space and sign only when digits follow: " \t\n+7x" reads 5 characters and
  // "  +" none. A value out of range clamps to the bound: "101" with max 100 gives 100 and kAbove,
  // and the 26 nines still count all 26 characters.
  const Case cases[] = {
      {"42", 0, 100, 42, 2, kInRange},
      {" \t\n+7x", 0, 100, 7, 5, kInRange},
      {"-0", 0, 100, 0, 2, kInRange},
      {"007 ", 0, 100, 7, 3, kInRange},
      {"", 0, 100, 0, 0, kInRange},
      {"  +", 0, 100, 0, 0, kInRange},
      {"x1", -5, 5, 0, 0, kInRange},
      {"", 1, 100, 1, 0, kBelow},  // no digits is 0, which is below 1
      {"101", 0, 100, 100, 3, kAbove},
      {"-1", 0, 100, 0, 2, kBelow},
      {"2147483648", INT_MIN, INT_MAX, INT_MAX, 10, kAbove},
      {"-2147483648", INT_MIN, INT_MAX, INT_MIN, 11, kInRange},
      {"-2147483649", INT_MIN, INT_MAX, INT_MIN, 11, kBelow},
      {"9223372036854775807", LLONG_MIN, LLONG_MAX, LLONG_MAX, 19, kInRange},
      {"9223372036854775808", LLONG_MIN, LLONG_MAX, LLONG_MAX, 19, kAbove},
      {"-9223372036854775808", LLONG_MIN, LLONG_MAX, LLONG_MIN, 20, kInRange},
      {"-9223372036854775809", LLONG_MIN, LLONG_MAX, LLONG_MIN, 20, kBelow},
      {"99999999999999999999999999", 0, 9, 9, 26, kAbove},
      {"-99999999999999999999999999", -9, 9, -9, 27, kBelow},
      {"\xb2\xb3", 0, 9, 0, 0, kInRange},  // superscript digits of Latin-1 are no digits
  };
  for (const Case& c : cases) {
    base::IntegerNumber number = base::read_integer(c.text, c.min, c.max);
    EXPECT_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.length, c.length) << c.text;
    EXPECT_EQ(number.range, c.range) << c.text;
  }
}

// Every text must read as strtol with base 10 reads it over the long range, in value, length and
// overflow alike: "+-5" and "- 5" read nothing, "0x1f" stops after the 0 and "1e3" after the 1.
TEST(ReadInteger, ReadsAsTheCLibraryReadsALong) {
  const char* texts[] = {"12",
                         "  -34 ",
                         "\v+5",
                         "+-5",
                         "- 5",
                         "0x1f",
                         "1e3",
                         "",
                         "abc",
                         "00000000000000000000042",
                         "9223372036854775807",
                         "9223372036854775808",
                         "-9223372036854775808",
                         "-9223372036854775809",
                         "123456789012345678901234567890"};
  for (const char* text : texts) {
    char* end = nullptr;
    // errno is cleared first, because strtol only sets it on overflow.
    errno = 0;
    long expected = std::strtol(text, &end, 10);
    base::IntegerNumber number = base::read_integer(text, LONG_MIN, LONG_MAX);
    EXPECT_EQ(number.value, expected) << text;
    EXPECT_EQ(number.length, static_cast<std::size_t>(end - text)) << text;
    // With the bounds LONG_MIN and LONG_MAX the clamping matches strtol's, so a range flag must
    // come exactly with ERANGE.
    EXPECT_EQ(number.range != base::IntegerRange::kInRange, errno == ERANGE) << text;
  }
}

}  // namespace
