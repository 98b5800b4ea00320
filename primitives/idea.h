// IDEA block cipher (Lai and Massey), encryption direction.
//
// A 128-bit key expands into 52 16-bit subkeys; `idea_encrypt` enciphers one
// 8-byte block in place. Words are read and written big-endian, as RFC 1991
// uses the cipher. The CFB mode built on it needs no decryption.
#pragma once
#include <cstdint>

namespace primitives {

struct IdeaKey {
  std::uint16_t subkey[52];
};

IdeaKey idea_expand_key(const std::uint8_t key[16]);
void idea_encrypt(const IdeaKey& key, std::uint8_t block[8]);

}  // namespace primitives
