/*
 * Tests the 80-byte-pad keyed SHA-1 against a rebuild on OpenSSL's SHA-1 for several key and
 * message sizes. It also checks that the result differs from the standard 64-byte-pad HMAC and
 * that an 81-byte key is refused.
 */
#include "primitives/keyed_sha1.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>

#include "primitives/hex.h"

namespace primitives {

namespace {

// The 80-byte-pad construction built again on OpenSSL's SHA-1.
std::string reference(const std::string& key, const std::string& message) {
  std::string inner_pad(80, '\x36'), outer_pad(80, '\x5c');
  // The key is XORed into the first key.size() bytes of each pad, and the rest keep their pad
  // value.
  for (std::size_t i = 0; i < key.size(); ++i) {
    inner_pad[i] = static_cast<char>(inner_pad[i] ^ key[i]);
    outer_pad[i] = static_cast<char>(outer_pad[i] ^ key[i]);
  }
  unsigned char inner[SHA_DIGEST_LENGTH], outer[SHA_DIGEST_LENGTH];
  std::string first = inner_pad + message;
  SHA1(reinterpret_cast<const unsigned char*>(first.data()), first.size(), inner);
  std::string second = outer_pad + std::string(reinterpret_cast<char*>(inner), sizeof inner);
  SHA1(reinterpret_cast<const unsigned char*>(second.data()), second.size(), outer);
  return to_hex(ByteView(outer));
}

TEST(KeyedSha1, MatchesAnIndependentComputation) {
  // Key sizes 0, 3, 4, 64 and 80 cover an empty key, short keys, a key that would exactly fill a
  // 64-byte pad, and one filling the full 80.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"key", ""},  // the pads are hashed even for an empty message
      {"Jefe", "what do ya want for nothing?"},
      {std::string(64, '\xaa'), std::string(50, '\xdd')},
      {std::string(80, 'k'), std::string(1000, 'm')},
  };
  for (const auto& [key, message] : cases) {
    Sha1Digest out{};
    ASSERT_EQ(keyed_sha1(as_bytes(key), as_bytes(message), out), 0);
    EXPECT_EQ(to_hex(out), reference(key, message)) << key.size() << "/" << message.size();
  }
}

TEST(KeyedSha1, DiffersFromStandardHmacWithItsSixtyFourBytePads) {
  // RFC 2202 test case 2, HMAC-SHA-1("Jefe", ...), must not come out.
  Sha1Digest out{};
  keyed_sha1(as_bytes("Jefe"), as_bytes("what do ya want for nothing?"), out);
  // Getting this value would mean 64-byte pads were used.
  EXPECT_NE(to_hex(out), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(KeyedSha1, RefusesAKeyLongerThanEightyBytes) {
  Sha1Digest out{};
  EXPECT_EQ(keyed_sha1(as_bytes(std::string(81, 'k')), as_bytes("m"), out), kKeyTooLong);
  // `out` was zero before the call and must still be, showing the refusal comes before any
  // hashing.
  EXPECT_EQ(out, Sha1Digest{});
}

}  // namespace

}  // namespace primitives
