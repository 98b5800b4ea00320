/*
 * Tests the triple DES CBC code in four ways. One single-DES block is checked both ways against a
 * fixed key and result. Whole messages of every pad length are compared with OpenSSL's EDE3 CBC
 * under the same key material. A 16-byte message is checked for size, and decryption's two error
 * codes are checked.
 */
#include "primitives/des3_cbc.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "primitives/des.h"
#include "primitives/hex.h"

namespace primitives {

namespace {

Des3KeyMaterial sample_key() {
  Des3KeyMaterial key;
  // A fixed pattern (i * 37 + 11, wrapping at 256) gives the IV and the three keys different
  // bytes.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return key;
}

std::vector<std::uint8_t> openssl_encrypt(const Des3KeyMaterial& key, const std::string& plain) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // Padding adds at most one 8-byte block, so 16 spare bytes are enough.
  std::vector<std::uint8_t> out(plain.size() + 16);
  int written = 0, tail = 0;
  // OpenSSL takes K1, K2 and K3 as one 24-byte key and the IV separately, matching the 32-byte
  // layout; its default padding fills each pad byte with the pad count.
  EVP_EncryptInit_ex(context, EVP_des_ede3_cbc(), nullptr, &key[8], &key[0]);
  EVP_EncryptUpdate(context, out.data(), &written, reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context, out.data() + written, &tail);
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

TEST(Des, StandardWorkedExample) {
  const std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  DesKeySchedule schedule = des_key_schedule(key);
  EXPECT_EQ(des_encrypt_block(schedule, 0x0123456789ABCDEF), 0x85E813540F0AB405u);
  EXPECT_EQ(des_decrypt_block(schedule, 0x85E813540F0AB405), 0x0123456789ABCDEFu);
}

TEST(Des3Cbc, MatchesOpenSslEde3CbcForEveryPadLength) {
  Des3KeyMaterial key = sample_key();
  std::string plain;
  // Lengths 0 to 40 give each pad length from 8 down to 1 several times; e.g. length 16 expects
  // (16 / 8 + 1) * 8 = 24 bytes.
  for (int length = 0; length <= 40; ++length) {
    std::vector<std::uint8_t> cipher = des3_cbc_encrypt(key, as_bytes(plain));
    EXPECT_EQ(cipher.size(), (plain.size() / 8 + 1) * 8);
    EXPECT_EQ(to_hex(cipher), to_hex(openssl_encrypt(key, plain))) << length;
    std::vector<std::uint8_t> back;
    ASSERT_EQ(des3_cbc_decrypt(key, cipher, back), 0);
    EXPECT_EQ(as_text(back), plain);
    // From the second length on, the plain text holds bytes above 127 (200 and upward).
    plain += static_cast<char>(200 + length);
  }
}

TEST(Des3Cbc, SixteenBytesGainAFullPadBlock) {
  std::string plain = "fifteen bytes..";
  // The NUL is appended separately because a string built from the literal stops at it; the 16
  // bytes then gain a full 8-byte pad block.
  plain += '\0';
  std::vector<std::uint8_t> cipher = des3_cbc_encrypt(sample_key(), as_bytes(plain));
  EXPECT_EQ(cipher.size(), 24u);
}

TEST(Des3Cbc, DecryptionRefusesBrokenInput) {
  Des3KeyMaterial key = sample_key();
  std::vector<std::uint8_t> plain;
  EXPECT_EQ(des3_cbc_decrypt(key, {}, plain), kCipherNotWholeBlocks);
  std::vector<std::uint8_t> cipher = des3_cbc_encrypt(key, as_bytes("some text"));
  // 15 bytes is not a whole number of blocks.
  EXPECT_EQ(des3_cbc_decrypt(key, ByteView(cipher).first(15), plain), kCipherNotWholeBlocks);

  // A last block whose pad byte decrypts to 0 or to more than 8.
  for (std::uint8_t bad_pad : {0, 9, 255}) {
    // Seven bytes plus the chosen byte fill exactly one block, so encryption appends a pad block.
    // Cutting that block off leaves a first block that, under CBC, decrypts on its own to this
    // text and its bad last byte.
    std::string text(7, 'p');
    text += static_cast<char>(bad_pad);
    std::vector<std::uint8_t> unpadded = des3_cbc_encrypt(key, as_bytes(text));
    unpadded.resize(8);  // drop the pad block, the last byte is now `bad_pad`
    EXPECT_EQ(des3_cbc_decrypt(key, unpadded, plain), kCipherBadPad) << int{bad_pad};
  }
}

}  // namespace

}  // namespace primitives
