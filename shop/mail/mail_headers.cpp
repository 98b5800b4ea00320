/*
 * Builds the Date, Message-ID and MIME-Version header lines. The date and the ID are formatted
 * from the same UTC time. The ID's domain comes from the sender only when it consists entirely of
 * letters, digits, "-" and ".", so nothing else from the sender reaches the header.
 */
#include "shop/mail/mail_headers.h"

#include <cstdio>

#include "base/ascii.h"
#include "os/process.h"
#include "os/random.h"

namespace shop {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string sender_domain(std::string_view sender) {
  std::size_t at = sender.rfind('@');
  // No "@", or nothing after the last one as in "shop@", gives the fallback domain.
  if (at == std::string_view::npos || at + 1 == sender.size()) return "tradewell.invalid";
  std::string domain;
  for (char c : sender.substr(at + 1)) {
    // One unexpected character, such as '>' or '\r', discards the whole domain.
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '-' && c != '.') return "tradewell.invalid";
    domain += base::ascii_lower(c);
  }
  return domain;
}

}  // namespace

std::string mail_date(std::time_t when) {
  std::tm utc = os::utc_time(when);
  char text[40];
  // The modulo keeps the table index in range; a result such as "Sun, 13 Dec 2026 10:30:05 +0000"
  // is 31 characters, inside the buffer.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday % 7], utc.tm_mday,
                kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string message_id(std::string_view sender, std::time_t when, std::uint64_t unique) {
  std::tm utc = os::utc_time(when);
  char text[48];
  // With unique 0xdeadbeef the suffix is "00000000deadbeef", zero-padded to 16 digits.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.%016llx", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<unsigned long long>(unique));
  return "<" + std::string(text) + "@" + sender_domain(sender) + ">";
}

std::vector<std::string> generated_headers(std::string_view sender) {
  // One time value feeds both the Date and the Message-ID, so they agree.
  const std::time_t now = os::now();
  std::uint64_t unique = 0;
  if (!os::system_random(&unique, sizeof unique))
    unique = (static_cast<std::uint64_t>(os::process_id()) << 32) ^ static_cast<std::uint64_t>(now);
  return {"Date: " + mail_date(now), "Message-ID: " + message_id(sender, now, unique), "MIME-Version: 1.0"};
}

}  // namespace shop
