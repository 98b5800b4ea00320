// Hexadecimal notation of bytes, for the known answers of digests, ciphers
// and packets in tests: to_hex writes lower-case digits for any contiguous
// bytes (std::string, std::array, std::span of char or uint8_t); from_hex
// reads pairs of digits and passes over everything else (spaces, newlines).
#pragma once
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

inline std::string to_hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

template <typename Bytes>
  requires requires(const Bytes& bytes) {
    bytes.data();
    bytes.size();
  } && (sizeof(*std::declval<const Bytes&>().data()) == 1)
std::string to_hex(const Bytes& bytes) {
  return to_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high << 4 | value);
      high = -1;
    }
  }
  return bytes;
}
