/*
 * Parses a port number by checking length, then digits, then range.
 */
#include "base/port_number.h"

#include "base/ascii.h"

namespace base {
namespace {

constexpr std::size_t kMaxPortDigits = 5;

}  // namespace

std::optional<unsigned short> parse_port(std::string_view text) {
  // At most five digits keep the value below 100000, so the sum never wraps and "70000" fails the
  // range check.
  if (text.empty() || text.size() > kMaxPortDigits) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > kLargestPort) return std::nullopt;
  return static_cast<unsigned short>(value);
}

}  // namespace base
