/*
 * Scans a decimal number by hand to find how far it reaches, then lets `std::strtod` convert only
 * that slice. Forms such as "inf", "nan" or hexadecimal never reach the conversion, and
 * out-of-range results are read back from errno.
 */
#include "shop/common/decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shop/common/ascii.h"

DecimalNumber read_decimal(std::string_view text) {
  std::size_t at = 0;
  auto skip_digits = [&] {
    std::size_t from = at;
    while (at < text.size() && is_ascii_digit(text[at])) ++at;
    return at - from;
  };
  while (at < text.size() && is_ascii_space(text[at])) ++at;
  // The start is taken after the white space but before the sign, so the sign goes into the slice
  // that is converted.
  std::size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = skip_digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skip_digits();
  }
  // A lone sign or point, as in "+" or ".", has no digits and gives the default: length 0, value
  // 0.
  if (digits == 0) return {};
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t mantissa_end = at++;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent without digits is not consumed. In "1e+" the scan backs up to the 'e', so the
    // length covers "1" only.
    if (skip_digits() == 0) at = mantissa_end;
  }

  std::string number(text.substr(start, at - start));
  DecimalNumber result;
  // The length counts from the start of `text`, leading white space included.
  result.length = at;
  errno = 0;
  result.value = std::strtod(number.c_str(), nullptr);
  // A result that is subnormal but not zero keeps `kInRange`, because only an infinite or zero
  // value changes the range.
  if (errno == ERANGE) {
    if (std::isinf(result.value)) result.range = DecimalRange::kOverflow;
    else if (result.value == 0) result.range = DecimalRange::kUnderflow;
  }
  return result;
}
