// The 24-bit CRC of the ASCII armour (RFC 1991): initial value 0xB704CE,
// generator polynomial 0x864CFB, bits taken most significant first.
// `crc24_update` continues a CRC over more bytes.
#pragma once
#include <cstdint>
#include <string_view>

namespace primitives {

constexpr std::uint32_t kCrc24Init = 0xB704CE;

std::uint32_t crc24_update(std::uint32_t crc, std::string_view bytes);
inline std::uint32_t crc24(std::string_view bytes) { return crc24_update(kCrc24Init, bytes); }

}  // namespace primitives
