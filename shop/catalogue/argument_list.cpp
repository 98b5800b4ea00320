/*
 * Reads a count line from a request and then up to that many lines. A count line that is missing,
 * or is not a whole non-negative number, logs the fixed message and ends the run.
 */
#include "shop/catalogue/argument_list.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/fatal.h"
#include "shop/common/line_readers.h"
#include "shop/common/log.h"

namespace shop {

const char* const kBadNumberFormat = "Internal Error: Bad number format. Please contact support@tradewell.example";

namespace {

// Counts too large for the request to fill are all alike; they saturate.
std::optional<std::size_t> parse_count(std::string_view text) {
  // An empty count line means no entries.
  if (text.empty()) return 0;
  base::IntegerNumber count = base::read_integer(text, 0, LLONG_MAX);
  // Trailing characters after the number, or a value below zero, are refused; a value above the
  // range is not.
  if (count.length != text.size() || count.range == base::IntegerRange::kBelow) return std::nullopt;
  return static_cast<std::size_t>(count.value);
}

[[noreturn]] void bad_number_format() {
  log_error("SEARCH", "%s", kBadNumberFormat);
  base::end_run(kBadNumberFormat);
}

}  // namespace

std::vector<std::string> read_argument_list(Request& request) {
  std::optional<std::string> count_line = request.next_long_line();
  if (!count_line) bad_number_format();
  std::optional<std::size_t> count = parse_count(*count_line);
  if (!count) bad_number_format();

  std::vector<std::string> entries;
  bool closed = false;
  for (std::size_t read = 0; read < *count; ++read) {
    std::optional<std::string> line = request.next_long_line();
    // Once a read fails, the remaining lines are still read and counted, but none of them is kept.
    if (!line) {
      closed = true;
    } else if (line->empty() && request.ended()) {
      if (!closed) entries.emplace_back();
      break;
    } else if (!closed) {
      entries.push_back(std::move(*line));
    }
  }
  // The list can be shorter than the count when the request runs out.
  return entries;
}

}  // namespace shop
