// Lower-case hexadecimal of bytes, for comparing digests and ciphers in tests.
#pragma once
#include <cstdint>
#include <span>
#include <string>

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}
