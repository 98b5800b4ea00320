/*
 * Reads decimal and integer numbers from a text's start, without locale or hexadecimal forms.
 * read_decimal scans how far a number reaches and hands just that span to strtod, which gives the
 * value and its range. read_integer works alone: it saturates the magnitude and clamps it to the
 * caller's bounds.
 */
#include "base/decimal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/ascii.h"

namespace base {

DecimalNumber read_decimal(std::string_view text) {
  std::size_t at = 0;
  auto skip_digits = [&] {
    std::size_t from = at;
    while (at < text.size() && is_ascii_digit(text[at])) ++at;
    return at - from;
  };
  while (at < text.size() && is_ascii_space(text[at])) ++at;
  // The span given to strtod starts here, after the white space, while length still counts from
  // the text's start.
  std::size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = skip_digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skip_digits();
  }
  // A sign or point with no digit, as "+.", is no number: the default result has length 0 and
  // value 0.
  if (digits == 0) return {};
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t mantissa_end = at++;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An "e" without exponent digits is left out: "1e+x" reads 1 with length 1.
    if (skip_digits() == 0) at = mantissa_end;
  }

  // A view need not end in a NUL, so strtod gets a terminated copy of just the span.
  std::string number(text.substr(start, at - start));
  DecimalNumber result;
  result.length = at;
  errno = 0;
  result.value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE) {
    if (std::isinf(result.value))
      result.range = DecimalRange::kOverflow;
    else if (result.value == 0)
      result.range = DecimalRange::kUnderflow;
  }
  return result;
}

IntegerNumber read_integer(std::string_view text, long long min, long long max) {
  std::size_t at = 0;
  while (at < text.size() && is_ascii_space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t digits_start = at;
  // The magnitude stops growing once it is past every long long.
  constexpr unsigned long long kPastLongLong = static_cast<unsigned long long>(LLONG_MAX) + 2;
  unsigned long long magnitude = 0;
  for (; at < text.size() && is_ascii_digit(text[at]); ++at) {
    const unsigned long long digit = static_cast<unsigned long long>(text[at] - '0');
    // Saturating at LLONG_MAX + 2 keeps "-9223372036854775808" (magnitude LLONG_MAX + 1, in range)
    // apart from every larger magnitude. The sum cannot wrap: before the multiply the magnitude is
    // at most a tenth of the cap.
    magnitude = magnitude > kPastLongLong / 10 ? kPastLongLong : std::min(magnitude * 10 + digit, kPastLongLong);
  }

  IntegerNumber number;
  if (at == digits_start)
    magnitude = 0;
  else
    number.length = at;
  const unsigned long long largest = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  const bool past_long_long = magnitude > largest;
  // The magnitude LLONG_MAX + 1 cannot be negated as a long long, so it and anything beyond it
  // become LLONG_MIN directly.
  if (negative)
    number.value = past_long_long || magnitude == largest ? LLONG_MIN : -static_cast<long long>(magnitude);
  else
    number.value = past_long_long ? LLONG_MAX : static_cast<long long>(magnitude);
  if (number.value < min || (past_long_long && negative)) {
    number.value = min;
    number.range = IntegerRange::kBelow;
  } else if (number.value > max || past_long_long) {
    number.value = max;
    number.range = IntegerRange::kAbove;
  }
  return number;
}

}  // namespace base
