/*
 * Known-answer tests that compare the hex form of each packet builder's output with bytes laid out
 * by hand.
 */
#include "shop/crypt/packet.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace shop {

namespace {

// The pairs 255/256 and 65535/65536 show where the field grows. Tag 1 with a four-byte length
// gives 0x80 | 0x04 | 2 = 0x86.
TEST(Packet, OldFormatHeaderTakesTheShortestLengthField) {
  struct Case {
    int tag;
    std::size_t length;
    const char* header;
  } cases[] = {
      {kTagLiteral, 0, "ac00"},
      {kTagLiteral, 255, "acff"},
      {kTagLiteral, 256, "ad0100"},
      {kTagEncrypted, 65535, "a5ffff"},
      {kTagEncrypted, 65536, "a600010000"},
      {kTagSessionKey, 0x12345678, "8612345678"},
  };
  for (const Case& c : cases) EXPECT_EQ(primitives::to_hex(packet_header(c.tag, c.length)), c.header) << c.length;
}

// 0x1ff has 9 bits and 0x8000 has 16, so the prefixes are 0009 and 0010.
TEST(Packet, IntegersCarryTheirBitCount) {
  EXPECT_EQ(primitives::to_hex(mpi(primitives::bignum_from_uint(1))), "000101");
  EXPECT_EQ(primitives::to_hex(mpi(primitives::bignum_from_uint(0x1ff))), "000901ff");
  EXPECT_EQ(primitives::to_hex(mpi(primitives::bignum_from_uint(0x8000))), "00108000");
}

TEST(Packet, LiteralHeaderCountsNameAndSixBytes) {
  // mode b, name length 5, "stdin", time 0, then 3 data bytes to come
  EXPECT_EQ(primitives::to_hex(literal_packet_header('b', "stdin", 0, 3)),
            "ac0e"
            "62"
            "05"
            "737464696e"
            "00000000");
  // `substr(4, 8)` skips the two header bytes, the mode byte and the name length byte, leaving the
  // name.
  EXPECT_EQ(literal_packet_header('b', "dir\\file", 0x01020304, 0).substr(4, 8), "dir/file");
  // An empty name leaves six field bytes: mode, length 0 and four time bytes.
  EXPECT_EQ(primitives::to_hex(literal_packet_header('t', "", 0x01020304, 0)),
            "ac06"
            "74"
            "00"
            "01020304");
}

// Body: 1 version byte + 8 ID bytes + 1 algorithm byte + 4 MPI bytes = 14 (0x0e). The value 0x0102
// has 9 bits.
TEST(Packet, SessionKeyPacketIsVersion3RsaWithTheKeyId) {
  KeyId id = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(primitives::to_hex(session_key_packet(id, primitives::bignum_from_uint(0x0102))),
            "840e"
            "03"
            "0102030405060708"
            "01"
            "00090102");
  EXPECT_EQ(primitives::to_hex(encrypted_data_packet("ab")), "a4026162");
}

}  // namespace

}  // namespace shop
