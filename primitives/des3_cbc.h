// Triple DES with three independent keys in EDE mode (encrypt with K1,
// decrypt with K2, encrypt with K3; decryption the reverse), chained in CBC
// mode, with PKCS #5 padding (1 to 8 bytes each holding the pad count).
//
// The key material is 32 bytes: the initial vector, then K1, K2 and K3.
// `des3_cbc_encrypt` always succeeds. `des3_cbc_decrypt` returns 0 and the
// plain bytes with the padding removed, 3 when the input is not a positive
// whole number of blocks, or 4 when the last byte is not a pad count of 1 to
// 8 (the other pad bytes are not examined).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "primitives/bytes.h"

namespace primitives {

using Des3KeyMaterial = std::array<std::uint8_t, 32>;

constexpr int kCipherNotWholeBlocks = 3;
constexpr int kCipherBadPad = 4;

std::vector<std::uint8_t> des3_cbc_encrypt(const Des3KeyMaterial& key, ByteView plain);
int des3_cbc_decrypt(const Des3KeyMaterial& key, ByteView cipher, std::vector<std::uint8_t>& plain);

}  // namespace primitives
