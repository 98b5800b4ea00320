// Hexadecimal notation of bytes, for the known answers of digests, ciphers
// and packets in tests: to_hex writes lower-case digits for any contiguous
// bytes (std::string, std::array, std::span of char or uint8_t) through the
// product's one hex helper; from_hex reads pairs of digits and passes over
// everything else (spaces, newlines).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "primitives/hex.h"

template <typename Bytes>
requires requires(const Bytes& bytes) {
  bytes.data();
  bytes.size();
} &&(sizeof(*std::declval<const Bytes&>().data()) == 1) std::string primitives::to_hex(const Bytes& bytes) {
  return primitives::to_hex(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    int value = primitives::hex_value(c);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high << 4 | value);
      high = -1;
    }
  }
  return bytes;
}
