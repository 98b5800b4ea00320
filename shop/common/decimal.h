// Reading a decimal number the way the C library's conversion reads one, but
// decimal only: optional leading white space, an optional sign, digits with an
// optional decimal point (at least one digit), an optional exponent. The forms
// "inf", "nan" and hexadecimal numbers are not numbers here, so names such as
// "info" or "nanny" stay names.
//
// `length` counts the characters used from the start of `text`, white space
// included; 0 means there is no number (and `value` is 0). An exponent too
// large gives `kOverflow` with an infinite value; a number so small that it
// becomes 0 gives `kUnderflow`. A very small number that still differs from
// 0 is in range.
#pragma once
#include <cstddef>
#include <string_view>

enum class DecimalRange { kInRange, kOverflow, kUnderflow };

struct DecimalNumber {
  double value = 0;
  std::size_t length = 0;
  DecimalRange range = DecimalRange::kInRange;
};

DecimalNumber read_decimal(std::string_view text);
