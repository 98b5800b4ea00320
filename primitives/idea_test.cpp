#include "primitives/idea.h"

#include <gtest/gtest.h>

#include "primitives/idea_cfb.h"
#include "tests/support/hex.h"

namespace primitives {

namespace {

std::string encrypt_block(const std::string& key, const std::string& plain) {
  IdeaKey expanded = idea_expand_key(reinterpret_cast<const std::uint8_t*>(key.data()));
  std::string block = plain;
  idea_encrypt(expanded, reinterpret_cast<std::uint8_t*>(block.data()));
  return block;
}

// The example of Lai's description of the cipher, and vectors of the NESSIE
// test set.
TEST(Idea, PublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"00010002000300040005000600070008", "0000000100020003", "11fbed2b01986de5"},
      {"80000000000000000000000000000000", "0000000000000000", "b1f5f7f87901370f"},
      {"00000000000000000000000000000000", "8000000000000000", "8001000180008000"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_hex(encrypt_block(from_hex(c.key), from_hex(c.plain))), c.cipher) << c.key;
}

TEST(Idea, KeyScheduleRotatesBy25Bits) {
  std::string key = from_hex("00010002000300040005000600070008");
  IdeaKey expanded = idea_expand_key(reinterpret_cast<const std::uint8_t*>(key.data()));
  // Subkeys 9 to 16 are the key rotated left by 25 bits (Lai's table).
  const std::uint16_t expected[8] = {0x0400, 0x0600, 0x0800, 0x0a00, 0x0c00, 0x0e00, 0x1000, 0x0200};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expanded.subkey[8 + i], expected[i]) << i;
}

// Cipher feedback as RFC 1991 defines it, checked block by block against the
// block cipher itself: C = P xor E(previous cipher text), with the IV after
// the ten check bytes made of cipher text bytes 2 to 9.
TEST(IdeaCfb, ZeroIvCheckBytesThenResynchronisation) {
  std::string key = from_hex("00112233445566778899aabbccddeeff");
  std::string prefix = from_hex("0102030405060708");
  std::string plain = "The quick brown fox jumps over the lazy dog";
  std::string out = idea_cfb_encrypt_message(reinterpret_cast<const std::uint8_t*>(key.data()),
                                             reinterpret_cast<const std::uint8_t*>(prefix.data()), plain);
  ASSERT_EQ(out.size(), 10 + plain.size());

  auto xor_with = [](std::string a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
  };
  std::string check_bytes = prefix + prefix.substr(6, 2);
  std::string first = encrypt_block(key, std::string(8, '\0'));
  EXPECT_EQ(out.substr(0, 8), xor_with(check_bytes.substr(0, 8), first));
  std::string second = encrypt_block(key, out.substr(0, 8));
  EXPECT_EQ(out.substr(8, 2), xor_with(check_bytes.substr(8, 2), second));

  std::string iv = out.substr(2, 8);
  for (std::size_t at = 0; at < plain.size(); at += 8) {
    std::string stream = encrypt_block(key, iv);
    std::string piece = plain.substr(at, 8);
    EXPECT_EQ(out.substr(10 + at, piece.size()), xor_with(piece, stream)) << at;
    iv = out.substr(10 + at, 8);
  }
}

}  // namespace

}  // namespace primitives
