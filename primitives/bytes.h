// Byte views of texts, for the algorithms that work on bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace primitives {

using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string as_text(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

}  // namespace primitives
