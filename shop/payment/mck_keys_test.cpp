/*
 * Checks the key derivations of mck_keys.h in two ways: against the test payment server's own
 * derivation, and against the formulas rebuilt from keyed SHA-1 and the fixed keys. Each case
 * derives the merchant material once, then derives request and reply keys from it and compares
 * their hex forms. A further case isolates the label bytes inside the request key, and one checks
 * the length limit on the session text.
 */
#include "shop/payment/mck_keys.h"

#include <gtest/gtest.h>

#include "primitives/hex.h"
#include "primitives/keyed_sha1.h"
#include "shop/payment/mck_fixed_keys.h"
#include "tests/support/payment_server.h"

namespace shop {

namespace {

// Cipher material comes first, then the MAC key; the server's key bytes are compared in this
// order.
std::string keys_hex(const SessionKeys& keys) {
  return primitives::to_hex(keys.cipher) + primitives::to_hex(keys.mac_key);
}

TEST(MckKeys, FixedKeysAreFortyBase64Characters) {
  for (std::string_view key : {kMckKeyA, kMckKeyB, kMckKeyC, kMckKeyD, kMckKeyE}) {
    EXPECT_EQ(key.size(), 40u);
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
              std::string_view::npos);
  }
}

// The test payment server derives the keys on its own, on OpenSSL's SHA-1.
TEST(MckKeys, RequestAndReplyKeysMatchThePaymentServer) {
  // The cases cover an empty session text and one of exactly 80 bytes, the longest that may still
  // key the MAC, together with a 200-byte merchant key.
  const std::pair<std::string, std::string> cases[] = {
      {"merchant secret", "Sat Dec 12 15:07:34 2026 #4711"},
      {"k", ""},
      {std::string(200, 'm'), std::string(80, 's')},
  };
  for (const auto& [merchant_key, session] : cases) {
    MerchantMaterial merchant = merchant_material(merchant_key);
    SessionKeys request, reply;
    ASSERT_EQ(request_keys(merchant, session, request), 0);
    ASSERT_EQ(reply_keys(merchant, session, reply), 0);
    EXPECT_EQ(keys_hex(request), primitives::to_hex(primitives::as_bytes(server_request_keys(merchant_key, session))))
        << session;
    EXPECT_EQ(keys_hex(reply), primitives::to_hex(primitives::as_bytes(server_reply_keys(merchant_key, session))))
        << session;
    EXPECT_NE(keys_hex(request), keys_hex(reply));
  }
}

TEST(MckKeys, RequestKeyBytesWalkAllTwentyOneLabelBytes) {
  // B[i] ^ X[i mod 20] ^ M[i mod 40] leaves Y[(i + 4) mod 21]: Y[4] at 0,
  // the zero byte Y[20] at 16 and Y[0] at 17.
  const std::string session = "Sat Dec 12 15:07:34 2026 #4711";
  MerchantMaterial merchant = merchant_material("merchant secret");
  SessionKeys keys;
  ASSERT_EQ(request_keys(merchant, session, keys), 0);
  primitives::Sha1Digest x{}, y{};
  primitives::keyed_sha1(primitives::as_bytes(kMckKeyC), primitives::as_bytes(session), x);
  primitives::keyed_sha1(primitives::as_bytes(kMckKeyD), primitives::as_bytes("Bomr nallcpzd ek XUWZ"), y);
  // XOR-ing out X and M leaves the label byte Y[(i + 4) mod 21]; for example, i = 31 gives (31 +
  // 4) mod 21 = 14, so y[14].
  auto label_byte = [&](std::size_t i) { return keys.cipher[i] ^ x[i % 20] ^ merchant[i % 40]; };
  EXPECT_EQ(label_byte(0), y[4]);
  EXPECT_EQ(label_byte(15), y[19]);
  EXPECT_EQ(label_byte(16), 0);
  EXPECT_EQ(label_byte(17), y[0]);
  EXPECT_EQ(label_byte(31), y[14]);
}

TEST(MckKeys, ASessionTextLongerThanEightyBytesCannotKeyTheMac) {
  MerchantMaterial merchant = merchant_material("merchant secret");
  SessionKeys keys;
  // 81 bytes is one past the limit, and both derivations must refuse it with the same code.
  EXPECT_EQ(reply_keys(merchant, std::string(81, 's'), keys), primitives::kKeyTooLong);
  EXPECT_EQ(request_keys(merchant, std::string(81, 's'), keys), primitives::kKeyTooLong);
}

}  // namespace

}  // namespace shop
