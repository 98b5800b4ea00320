/*
 * Encrypts and decrypts with three-key triple DES in CBC mode. Each call builds a Des3 from the
 * 32-byte key material, which loads the IV and expands the three key schedules, and the Des3
 * destructor zeroes all of it when the call returns. Encryption pads first and then chains block
 * by block; decryption chains back and then checks and strips the pad.
 */
#include "primitives/des3_cbc.h"

#include <utility>

#include "primitives/des.h"
#include "primitives/wipe.h"

namespace primitives {

namespace {

constexpr std::size_t kBlock = 8;

struct Des3 {
  std::uint64_t iv;
  DesKeySchedule k1, k2, k3;

  explicit Des3(const Des3KeyMaterial& key)
      : iv(des_load_block(&key[0])),
        k1(des_key_schedule(&key[8])),
        k2(des_key_schedule(&key[16])),
        k3(des_key_schedule(&key[24])) {}
  // Wiping the whole object clears the IV and all 48 round keys; copying is deleted so no unwiped
  // duplicate of them can exist.
  ~Des3() { wipe(std::span(reinterpret_cast<std::uint8_t*>(this), sizeof *this)); }
  Des3(const Des3&) = delete;
  Des3& operator=(const Des3&) = delete;

  std::uint64_t encrypt(std::uint64_t block) const {
    return des_encrypt_block(k3, des_decrypt_block(k2, des_encrypt_block(k1, block)));
  }
  std::uint64_t decrypt(std::uint64_t block) const {
    return des_decrypt_block(k1, des_encrypt_block(k2, des_decrypt_block(k3, block)));
  }
};

}  // namespace

std::vector<std::uint8_t> des3_cbc_encrypt(const Des3KeyMaterial& key, ByteView plain) {
  Des3 des(key);
  // Always 1 to 8 bytes: 13 bytes of plain text give pad 3, and 16 bytes give a whole extra block
  // of 8.
  std::size_t pad = kBlock - plain.size() % kBlock;
  std::vector<std::uint8_t> cipher(plain.begin(), plain.end());
  cipher.insert(cipher.end(), pad, static_cast<std::uint8_t>(pad));
  std::uint64_t chain = des.iv;
  for (std::size_t at = 0; at < cipher.size(); at += kBlock) {
    // Each cipher block is E(plain ^ previous cipher block), with the IV standing in before the
    // first block.
    chain = des.encrypt(des_load_block(&cipher[at]) ^ chain);
    des_store_block(chain, &cipher[at]);
  }
  return cipher;
}

int des3_cbc_decrypt(const Des3KeyMaterial& key, ByteView cipher, std::vector<std::uint8_t>& plain) {
  if (cipher.empty() || cipher.size() % kBlock != 0) return kCipherNotWholeBlocks;
  Des3 des(key);
  std::vector<std::uint8_t> out(cipher.size());
  std::uint64_t chain = des.iv;
  for (std::size_t at = 0; at < cipher.size(); at += kBlock) {
    std::uint64_t block = des_load_block(&cipher[at]);
    // Output goes to a separate buffer, so the cipher block is still at hand to chain into the
    // next block.
    des_store_block(des.decrypt(block) ^ chain, &out[at]);
    chain = block;
  }
  // The empty check above ensures out holds at least 8 bytes here.
  std::uint8_t pad = out.back();
  if (pad < 1 || pad > kBlock) {
    // On failure the decrypted bytes are cleared and `plain` is left as it was.
    wipe(out);
    return kCipherBadPad;
  }
  out.resize(out.size() - pad);
  plain = std::move(out);
  return 0;
}

}  // namespace primitives
