/*
 * Builds the request bounds from their defaults. Each default is replaced only when its
 * environment variable parses, as a whole, into an in-range decimal. Every call reads the
 * variables afresh, so nothing is cached between calls.
 */
#include "shop/common/limits.h"

#include <optional>
#include <string>

#include "base/ascii.h"
#include "base/decimal.h"
#include "os/process.h"

namespace shop {

namespace {

constexpr std::size_t kLargestLimit = 2147483647;
constexpr std::size_t kLongestLockWait = 3600;

// The configured value of `name`, or nothing when it is unset, malformed or
// above `largest`.
std::optional<std::size_t> configured_limit(const char* name, std::size_t largest) {
  std::optional<std::string> text = os::env_var(name);
  // Cheap checks come first. More than ten characters cannot fit 2147483647, and a leading sign or
  // blank is refused before any parsing.
  if (!text || text->empty() || text->size() > 10 || !base::is_ascii_digit(text->front())) return std::nullopt;
  base::IntegerNumber value = base::read_integer(*text, 1, largest);
  // The whole text must be the number. "12x" stops after two characters and is refused, as is 0 or
  // any value above `largest`.
  if (value.length != text->size() || value.range != base::IntegerRange::kInRange) return std::nullopt;
  return static_cast<std::size_t>(value.value);
}

void override_from_env(std::size_t& limit, const char* name) {
  // When the value is refused, `limit` keeps the default it came in with.
  if (std::optional<std::size_t> value = configured_limit(name, kLargestLimit)) limit = *value;
}

}  // namespace

RequestLimits request_limits() {
  RequestLimits limits;
  override_from_env(limits.request_bytes, "TRADEWELL_MAX_REQUEST_BYTES");
  override_from_env(limits.order_lines, "TRADEWELL_MAX_ORDER_LINES");
  override_from_env(limits.customer_pairs, "TRADEWELL_MAX_CUSTOMER_PAIRS");
  override_from_env(limits.mail_bytes, "TRADEWELL_MAX_MAIL_BYTES");
  // The lock wait has its own ceiling of 3600, so narrowing it to int cannot overflow.
  if (std::optional<std::size_t> wait = configured_limit("TRADEWELL_LOCK_WAIT_SECONDS", kLongestLockWait))
    limits.lock_wait_seconds = static_cast<int>(*wait);
  return limits;
}

}  // namespace shop
