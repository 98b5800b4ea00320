#include "shop/catalogue/argument_list.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "shop/common/ascii.h"
#include "shop/common/log.h"
#include "shop/front/readers.h"
#include "shop/port/process.h"

const char* const kBadNumberFormat = "Internal Error: Bad number format. Please contact support@tradewell.example";

namespace {

// Counts too large for the request to fill are all alike; they saturate.
std::optional<std::size_t> parse_count(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t i = 0;
  while (i < text.size() && is_ascii_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::size_t count = 0;
  for (; i < text.size(); ++i) {
    if (!is_ascii_digit(text[i])) return std::nullopt;
    std::size_t digit = static_cast<std::size_t>(text[i] - '0');
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    count = count > (kMax - digit) / 10 ? kMax : count * 10 + digit;
  }
  if (negative && count != 0) return std::nullopt;
  return count;
}

[[noreturn]] void bad_number_format() {
  std::printf("%s\n", kBadNumberFormat);
  log_error("SEARCH", "%s", kBadNumberFormat);
  port::end_process(0);
}

}  // namespace

std::vector<std::string> read_argument_list() {
  std::FILE* stream = request_stream();
  std::optional<std::string> count_line = read_long_line(stream);
  if (!count_line) bad_number_format();
  std::optional<std::size_t> count = parse_count(*count_line);
  if (!count) bad_number_format();

  std::vector<std::string> entries;
  bool closed = false;
  for (std::size_t read = 0; read < *count; ++read) {
    std::optional<std::string> line = read_long_line(stream);
    if (!line) {
      closed = true;
    } else if (line->empty() && std::feof(stream)) {
      if (!closed) entries.emplace_back();
      break;
    } else if (!closed) {
      entries.push_back(std::move(*line));
    }
  }
  return entries;
}
