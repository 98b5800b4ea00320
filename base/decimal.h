// Reading decimal numbers from text.
//
// `read_decimal` reads a number the way the C library's conversion reads one,
// but decimal only: optional leading white space, an optional sign, digits with an
// optional decimal point (at least one digit), an optional exponent. The forms
// "inf", "nan" and hexadecimal numbers are not numbers here, so names such as
// "info" or "nanny" stay names.
//
// `length` counts the characters used from the start of `text`, white space
// included; 0 means there is no number (and `value` is 0). An exponent too
// large gives `kOverflow` with an infinite value; a number so small that it
// becomes 0 gives `kUnderflow`. A very small number that still differs from
// 0 is in range.
//
// `read_integer` reads an integer the way the C library's base-10 integer
// conversion reads one: optional leading white space, an optional sign, then
// digits up to the first other character; any number of digits is read.
// `length` counts the characters used, white space included; 0 means there
// are no digits, and the number is then 0. A number below `min` or above `max`
// gives `min` or `max` and says so in `range`. Callers that take no white
// space, no sign or nothing after the number check `length` and the text.
#pragma once
#include <cstddef>
#include <string_view>

namespace base {

enum class DecimalRange { kInRange, kOverflow, kUnderflow };

struct DecimalNumber {
  double value = 0;
  std::size_t length = 0;
  DecimalRange range = DecimalRange::kInRange;
};

DecimalNumber read_decimal(std::string_view text);

enum class IntegerRange { kInRange, kBelow, kAbove };

struct IntegerNumber {
  long long value = 0;
  std::size_t length = 0;
  IntegerRange range = IntegerRange::kInRange;
};

IntegerNumber read_integer(std::string_view text, long long min, long long max);

}  // namespace base
