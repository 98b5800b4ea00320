// Hex notation for the crypt tests' known answers.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shop/primitives/hex.h"

namespace pgp {

// Pairs hex digits in order and skips any character `hex_value` rejects, so spaces and separators
// may appear anywhere. A final unpaired digit is dropped.
inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    int value = hex_value(c);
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

inline std::string to_hex(std::string_view bytes) {
  return ::to_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Takes any container with `data()` and `size()`, such as `KeyId`, and goes through the
// string_view overload.
template <typename Bytes>
std::string to_hex(const Bytes& bytes) {
  return to_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace pgp
