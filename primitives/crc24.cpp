/*
 * Adds each byte into bits 16 to 23, then shifts left bit by bit and XORs with the generator
 * whenever bit 24 is set.
 */
#include "primitives/crc24.h"

namespace primitives {

std::uint32_t crc24_update(std::uint32_t crc, std::string_view bytes) {
  for (unsigned char byte : bytes) {
    crc ^= static_cast<std::uint32_t>(byte) << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

}  // namespace primitives
