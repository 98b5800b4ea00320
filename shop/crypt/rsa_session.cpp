/*
 * Pads and encrypts a 16-byte session key. The function checks the modulus size, fills a block as
 * long as the modulus, raises it to the public exponent and wipes the plain block. The random
 * padding bytes come from `pool`, whose state advances with each call.
 */
#include "shop/crypt/rsa_session.h"

#include <string>

#include "base/fatal.h"
#include "primitives/wipe.h"

namespace shop {

RsaStatus rsa_check_key_size(const RsaPublicKey& key) {
  std::size_t bits = primitives::bit_length(key.n);
  if (bits < kRsaMinBits) return RsaStatus::kTooShort;
  if (bits > kRsaMaxBits) return RsaStatus::kTooLong;
  return RsaStatus::kOk;
}

primitives::Bignum rsa_encrypt_session_key(const RsaPublicKey& key, const std::uint8_t session_key[16],
                                           RandomPool& pool) {
  // The size check also keeps the block at 32 bytes or more, so `size - tail` cannot wrap. For 512
  // bits, size is 64: random bytes fill indices 2 to 43, the zero sits at 44, the 1 at 45, the key
  // at 46 to 61 and the checksum at 62 and 63.
  check(rsa_check_key_size(key) == RsaStatus::kOk, "RSA key size");
  const std::size_t size = (primitives::bit_length(key.n) + 7) / 8;
  const std::size_t tail = 1 + 1 + 16 + 2;  // zero, algorithm, key, checksum
  // `block[0]` stays zero, so the message is below 2^(8(size-1)), which is no more than n.
  std::string block(size, '\0');
  block[1] = 2;
  for (std::size_t i = 2; i < size - tail; ++i) {
    std::uint8_t byte = 0;
    while (byte == 0) pool_read(pool, &byte, 1);
    block[i] = static_cast<char>(byte);
  }
  std::size_t at = size - tail;
  block[at++] = 0;
  block[at++] = 1;
  // At most 16 * 255 = 4080, so two bytes always hold it.
  unsigned checksum = 0;
  for (int i = 0; i < 16; ++i) {
    block[at++] = static_cast<char>(session_key[i]);
    checksum += session_key[i];
  }
  block[at++] = static_cast<char>(checksum >> 8 & 0xff);
  block[at] = static_cast<char>(checksum & 0xff);

  primitives::Bignum message = primitives::bignum_from_bytes(block);
  primitives::Bignum encrypted = primitives::mod_pow(message, key.e, key.n);
  primitives::wipe(block);
  primitives::wipe(message.limbs.data(), message.limbs.size() * sizeof message.limbs[0]);
  return encrypted;
}

}  // namespace shop
