#include "shop/common/limits.h"

#include <optional>
#include <string>

#include "shop/common/ascii.h"
#include "shop/port/process.h"

namespace {

constexpr std::size_t kLargestLimit = 2147483647;

// The configured value of `name`, or nothing when it is unset or malformed.
std::optional<std::size_t> configured_limit(const char* name) {
  std::optional<std::string> text = port::env_var(name);
  if (!text || text->empty() || text->size() > 10) return std::nullopt;
  std::size_t value = 0;
  for (char c : *text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value == 0 || value > kLargestLimit) return std::nullopt;
  return value;
}

void override_from_env(std::size_t& limit, const char* name) {
  if (std::optional<std::size_t> value = configured_limit(name)) limit = *value;
}

}  // namespace

RequestLimits request_limits() {
  RequestLimits limits;
  override_from_env(limits.request_bytes, "TRADEWELL_MAX_REQUEST_BYTES");
  override_from_env(limits.order_lines, "TRADEWELL_MAX_ORDER_LINES");
  override_from_env(limits.customer_pairs, "TRADEWELL_MAX_CUSTOMER_PAIRS");
  override_from_env(limits.mail_bytes, "TRADEWELL_MAX_MAIL_BYTES");
  return limits;
}
