// RSA encryption of the session key in the block format of RFC 1991.
//
// The block is as long as the modulus in bytes: 0, 2, nonzero random bytes,
// 0, the algorithm byte 1 (IDEA), the 16 key bytes and their sum modulo
// 65536 (two bytes, most significant first). As an integer it is raised to
// the public exponent modulo n. The random bytes come from `pool`.
//
// Keys of 256 to 1024 bits are accepted (`RsaStatus::kOk`); a shorter or
// longer modulus gives `kTooShort` or `kTooLong` and nothing is computed.
#pragma once
#include <cstdint>

#include "primitives/bignum.h"
#include "shop/crypt/random_pool.h"

namespace shop {

constexpr std::size_t kRsaMinBits = 256;
constexpr std::size_t kRsaMaxBits = 1024;

struct RsaPublicKey {
  primitives::Bignum n;
  primitives::Bignum e;
};

enum class RsaStatus { kOk, kTooShort, kTooLong };

RsaStatus rsa_check_key_size(const RsaPublicKey& key);
// Needs a key that `rsa_check_key_size` accepts.
primitives::Bignum rsa_encrypt_session_key(const RsaPublicKey& key, const std::uint8_t session_key[16],
                                           RandomPool& pool);

}  // namespace shop
