#include "shop/crypt/rsa_session.h"

#include <gtest/gtest.h>

#include "tests/support/pgp_test_key.h"

namespace shop {

namespace {

// The block, recovered with the secret exponent (by libcrypto, not by the
// shop's own arithmetic), is laid out as RFC 1991 says, and as long as the
// modulus.
TEST(RsaSession, SecretKeyRecoversTheBlock) {
  for (std::size_t bits : {256u, 512u}) {
    const PgpTestKey pair = make_pgp_test_key(static_cast<int>(bits));
    RsaPublicKey key{primitives::bignum_from_bytes(pair.n), primitives::bignum_from_bytes(pair.e)};
    std::uint8_t session[16];
    for (int i = 0; i < 16; ++i) session[i] = static_cast<std::uint8_t>(0xf0 + i);
    RandomPool pool;
    pool_stir(pool, "test", 4);
    primitives::Bignum encrypted = rsa_encrypt_session_key(key, session, pool);
    EXPECT_LT(primitives::compare(encrypted, key.n), 0);
    std::string block = pgp_rsa_secret_apply(pair, primitives::bignum_to_bytes(encrypted));
    ASSERT_EQ(block.size(), bits / 8);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 2);
    std::size_t tail = block.size() - 20;
    for (std::size_t i = 2; i < tail; ++i) EXPECT_NE(block[i], 0) << i;
    EXPECT_EQ(block[tail], 0);
    EXPECT_EQ(block[tail + 1], 1);
    EXPECT_EQ(block.substr(tail + 2, 16), std::string(reinterpret_cast<char*>(session), 16));
    unsigned sum = 0;
    for (std::uint8_t b : session) sum += b;  // 0xf0 * 16 + 120 = 0x0f78
    EXPECT_EQ(static_cast<unsigned char>(block[tail + 18]), sum >> 8);
    EXPECT_EQ(static_cast<unsigned char>(block[tail + 19]), sum & 0xff);

    // The padding is random: the same key encrypts differently next time.
    EXPECT_NE(primitives::compare(rsa_encrypt_session_key(key, session, pool), encrypted), 0);
  }
}

TEST(RsaSession, KeySizesFrom256To1024Bits) {
  struct Case {
    std::size_t bits;
    RsaStatus status;
  } cases[] = {{255, RsaStatus::kTooShort}, {256, RsaStatus::kOk}, {1024, RsaStatus::kOk}, {1025, RsaStatus::kTooLong}};
  for (const Case& c : cases) {
    const PgpTestKey fake = fake_pgp_test_key(static_cast<int>(c.bits));
    EXPECT_EQ(rsa_check_key_size({primitives::bignum_from_bytes(fake.n), primitives::bignum_from_bytes(fake.e)}),
              c.status)
        << c.bits;
  }
}

}  // namespace

}  // namespace shop
