/*
 * Converts between hex digits and their values, and renders byte strings as hex.
 */
#include "primitives/hex.h"

namespace primitives {

char hex_digit(unsigned value, HexCase letters) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Masking with 15 keeps only the low four bits, which to_hex relies on: for 0xA7 it passes the
  // whole byte and gets digit 7.
  return digits[value & 15];
}

int hex_value(char c) {
  // Each of the three ranges is contiguous in ASCII, so subtraction gives the value.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text += hex_digit(byte >> 4, letters);
    text += hex_digit(byte, letters);
  }
  return text;
}

}  // namespace primitives
