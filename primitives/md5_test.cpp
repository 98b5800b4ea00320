/*
 * Tests MD5 against fixed vectors, and checks that feeding the same 1000 bytes in pieces of
 * various sizes gives the one-buffer digest.
 */
#include "primitives/md5.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace primitives {

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_hex(md5(c.input)), c.digest) << c.input;
}

TEST(Md5, PiecesGiveTheSameDigestAsOneBuffer) {
  std::string text(1000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  // Piece sizes sit on and around the 55/56 padding edge and the 64-byte block edge; 999 leaves a
  // single last byte.
  for (std::size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 999u}) {
    Md5 ctx;
    for (std::size_t at = 0; at < text.size(); at += piece)
      md5_update(ctx, text.data() + at, std::min(piece, text.size() - at));
    EXPECT_EQ(md5_final(ctx), md5(text)) << piece;
  }
}

}  // namespace

}  // namespace primitives
