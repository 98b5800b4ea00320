// Hexadecimal digits.
//
// `hex_digit` is the digit of a value from 0 to 15, in lower or upper case.
// `hex_value` is the value of a digit 0-9, a-f or A-F, and -1 for any other
// character. `to_hex` writes each byte as two digits, the high half first.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace primitives {

enum class HexCase { kLower, kUpper };

char hex_digit(unsigned value, HexCase letters = HexCase::kLower);
int hex_value(char c);
std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::kLower);

}  // namespace primitives
