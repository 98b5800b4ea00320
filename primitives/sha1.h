// SHA-1 (FIPS 180-1): the 20-byte digest of a byte string, whole or fed in
// pieces (`sha1_update` any number of times, then `sha1_final` once).
#pragma once
#include <array>
#include <cstdint>

#include "primitives/bytes.h"

namespace primitives {

using Sha1Digest = std::array<std::uint8_t, 20>;

struct Sha1 {
  std::uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::uint8_t block[64] = {};
  std::size_t block_used = 0;
  std::uint64_t total_bytes = 0;
};

void sha1_update(Sha1& sha, ByteView bytes);
Sha1Digest sha1_final(Sha1& sha);
Sha1Digest sha1(ByteView bytes);

}  // namespace primitives
