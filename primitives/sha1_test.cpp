/*
 * Tests SHA-1 four ways: on fixed vectors, including a million-byte message and the empty string;
 * against OpenSSL for every length from 0 to 200; and with input split into pieces.
 */
#include "primitives/sha1.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>

#include "primitives/hex.h"

namespace primitives {

namespace {

TEST(Sha1, FipsVectors) {
  EXPECT_EQ(to_hex(sha1(as_bytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(to_hex(sha1(as_bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  std::string million(1000000, 'a');
  EXPECT_EQ(to_hex(sha1(as_bytes(million))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(to_hex(sha1(as_bytes(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, MatchesOpenSslAcrossThePaddingBoundaries) {
  std::string message;
  // Lengths up to 200 cross the 55/56 padding edge and the 64-byte block edge several times, with
  // padding reaching a fourth block.
  for (int length = 0; length <= 200; ++length) {
    std::uint8_t expected[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(message.data()), message.size(), expected);
    EXPECT_EQ(to_hex(sha1(as_bytes(message))), to_hex(ByteView(expected))) << length;
    message += static_cast<char>(length * 7 + 3);
  }
}

TEST(Sha1, PiecesGiveTheSameDigestAsTheWhole) {
  std::string message(150, 'x');
  Sha1 sha;
  // Pieces of 1, 70 and 79 bytes, so the second piece straddles the first block boundary.
  sha1_update(sha, as_bytes(std::string_view(message).substr(0, 1)));
  sha1_update(sha, as_bytes(std::string_view(message).substr(1, 70)));
  sha1_update(sha, as_bytes(std::string_view(message).substr(71)));
  EXPECT_EQ(sha1_final(sha), sha1(as_bytes(message)));
}

}  // namespace

}  // namespace primitives
