// The header lines a mail program expects besides the ones the request
// names (Content-type, From, To, Subject): when the mail was written, which
// mail it is, and that its Content-type is MIME's.
//
// `mail_date` is the RFC 5322 date of `when` in UTC: "Sun, 13 Dec 2026
// 10:30:00 +0000". `message_id` is "<" + the UTC time as YYYYMMDDhhmmss + "."
// + 16 hexadecimal digits of `unique` + "@" + the domain of `sender` + ">",
// the domain lower case; a sender without a plain domain (letters, digits,
// "-" and "." after its last "@") gives the domain "tradewell.invalid".
// `generated_headers` answers the three lines Date, Message-ID and
// MIME-Version ("1.0"), without line ends, for a mail sent now, its unique
// part from the system's random source (or the process id and the time when
// that fails).
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

std::string mail_date(std::time_t when);
std::string message_id(std::string_view sender, std::time_t when, std::uint64_t unique);
std::vector<std::string> generated_headers(std::string_view sender);

}  // namespace shop
