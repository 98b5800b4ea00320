#include "primitives/idea.h"

namespace primitives {

namespace {

// Multiplication modulo 2^16 + 1, where the word 0 stands for 2^16.
std::uint16_t mul(std::uint16_t a, std::uint16_t b) {
  std::uint64_t x = a ? a : 0x10000u;
  std::uint64_t y = b ? b : 0x10000u;
  return static_cast<std::uint16_t>((x * y) % 0x10001u);  // 2^16 wraps to 0
}

}  // namespace

IdeaKey idea_expand_key(const std::uint8_t key[16]) {
  // The subkeys are successive 16-bit pieces of the key, which is rotated
  // left by 25 bits after every eight of them.
  std::uint8_t bits[16];
  for (int i = 0; i < 16; ++i) bits[i] = key[i];
  IdeaKey expanded{};
  for (int k = 0; k < 52; ++k) {
    int word = k % 8;
    expanded.subkey[k] = static_cast<std::uint16_t>(bits[2 * word] << 8 | bits[2 * word + 1]);
    if (word == 7) {
      std::uint8_t rotated[16];
      for (int i = 0; i < 16; ++i) {
        int bit = 25 + 8 * i;  // first bit of output byte i in the old key
        int from = (bit / 8) % 16;
        int shift = bit % 8;
        rotated[i] = static_cast<std::uint8_t>(bits[from] << shift | bits[(from + 1) % 16] >> (8 - shift));
      }
      for (int i = 0; i < 16; ++i) bits[i] = rotated[i];
    }
  }
  return expanded;
}

void idea_encrypt(const IdeaKey& key, std::uint8_t block[8]) {
  std::uint16_t x1 = static_cast<std::uint16_t>(block[0] << 8 | block[1]);
  std::uint16_t x2 = static_cast<std::uint16_t>(block[2] << 8 | block[3]);
  std::uint16_t x3 = static_cast<std::uint16_t>(block[4] << 8 | block[5]);
  std::uint16_t x4 = static_cast<std::uint16_t>(block[6] << 8 | block[7]);
  const std::uint16_t* z = key.subkey;
  for (int round = 0; round < 8; ++round, z += 6) {
    x1 = mul(x1, z[0]);
    x2 = static_cast<std::uint16_t>(x2 + z[1]);
    x3 = static_cast<std::uint16_t>(x3 + z[2]);
    x4 = mul(x4, z[3]);
    std::uint16_t t1 = mul(x1 ^ x3, z[4]);
    std::uint16_t t2 = mul(static_cast<std::uint16_t>((x2 ^ x4) + t1), z[5]);
    t1 = static_cast<std::uint16_t>(t1 + t2);
    x1 ^= t2;
    x4 ^= t1;
    std::uint16_t middle = x2 ^ t1;
    x2 = x3 ^ t2;
    x3 = middle;
  }
  // The output transformation undoes the swap of the last round.
  std::uint16_t y[4] = {mul(x1, z[0]), static_cast<std::uint16_t>(x3 + z[1]), static_cast<std::uint16_t>(x2 + z[2]),
                        mul(x4, z[3])};
  for (int i = 0; i < 4; ++i) {
    block[2 * i] = static_cast<std::uint8_t>(y[i] >> 8);
    block[2 * i + 1] = static_cast<std::uint8_t>(y[i]);
  }
}

}  // namespace primitives
