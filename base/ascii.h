// Character classes of the program's single-byte texts, byte by byte and the
// same whatever the locale: only A-Z and a-z are letters, only 0-9 digits,
// and only those letters change case.
#pragma once
#include <string>
#include <string_view>

namespace base {

inline bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// White space as the C library's "C" locale knows it.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// Whether `part` occurs in `text`, letters compared without their case. An
// empty part occurs in every text.
inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < part.size() && ascii_lower(text[at + i]) == ascii_lower(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

}  // namespace base
