/*
 * Tests `find_key` on rings built by concatenating packets from the test helpers. The tests cover
 * choosing a key by user ID text or by key ID, reading trust into validity, telling key revocation
 * apart from user ID certificates, passing over keys the reader cannot use, and refusing damaged
 * input. Each test calls `find_key` on a byte string and checks its status, then identifies the
 * returned key by its modulus bytes and user ID text.
 */
#include "shop/crypt/key_ring.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/pgp_test_key.h"

namespace shop {

namespace {

// Keys for the reader need no primes: any odd modulus of the right size does.
std::string ring_entry(const PgpTestKey& key, const std::string& user_id, std::uint8_t user_id_trust = 3) {
  // The trust byte that follows the user ID defaults to 3. Callers pass other values to reach the
  // other validity results checked below.
  PgpRingOptions options;
  options.user_id_trust = user_id_trust;
  return pgp_public_ring_entry(key, user_id, options);
}

// Appended after a whole ring entry in the revocation test, where a class 0x20 signature must not
// count as revoking the key.
std::string compromise_certificate() {
  // version 3, five hashed bytes, class 0x20, the rest as short as allowed
  return pgp_packet(kPgpSignature, std::string("\x03\x05\x20", 3) + std::string(17, '\0'));
}

// A class 0x10 signature and its trust packet, placed after the sales entry so the reader has to
// step over them to reach the second user ID.
std::string user_signature() {
  return pgp_packet(kPgpSignature, std::string("\x03\x05\x10", 3) + std::string(17, '\0')) +
         pgp_packet(kPgpTrust, "\xc7");
}

// Turns the 8-byte array into a string, so it compares directly with `pgp_key_id`.
std::string bytes_of(const KeyId& id) { return std::string(id.begin(), id.end()); }

TEST(KeyRing, SelectsTheFirstKeyByUserIdOrKeyId) {
  const PgpTestKey orders = fake_pgp_test_key(512), sales = fake_pgp_test_key(768);
  // The order matters: a comment packet first, then sales (trust 2) with a signature and a second
  // user ID (trust 1), and orders last (trust 0x83).
  std::string ring = pgp_packet(kPgpComment, "made by the tests") + ring_entry(sales, "Sales <sales@example.com>", 2) +
                     user_signature() + pgp_packet(kPgpUserId, "Second Name") + pgp_packet(kPgpTrust, "\x01") +
                     ring_entry(orders, "Shop Orders <orders@example.com>", 0x83);
  // `substr(8)` keeps only the trailing hex digits. A key ID search matches on the end of the ID,
  // so a middle slice fails.
  std::string orders_id = pgp_key_id_hex(orders);
  struct Case {
    std::string wanted;
    FindStatus status;
    const PgpTestKey* key;
    std::string user_id;
  } cases[] = {
      {"orders", FindStatus::kFound, &orders, "Shop Orders <orders@example.com>"},
      {"SHOP ORD", FindStatus::kFound, &orders, "Shop Orders <orders@example.com>"},
      {"example.com", FindStatus::kFound, &sales, "Sales <sales@example.com>"},
      {"second", FindStatus::kFound, &sales, "Second Name"},
      {"0x" + orders_id, FindStatus::kFound, &orders, "Shop Orders <orders@example.com>"},
      {"0x" + orders_id.substr(8), FindStatus::kFound, &orders, "Shop Orders <orders@example.com>"},
      {"0x" + orders_id.substr(4, 8), FindStatus::kNotFound, nullptr, ""},  // not its end
      {"0x", FindStatus::kNotFound, nullptr, ""},
      {"0xshop", FindStatus::kNotFound, nullptr, ""},
      {"nobody", FindStatus::kNotFound, nullptr, ""},
  };
  for (const Case& c : cases) {
    FoundKey found = find_key(ring, c.wanted);
    ASSERT_EQ(found.status, c.status) << c.wanted;
    // Cases that expect no key check only the status.
    if (!c.key) continue;
    EXPECT_EQ(primitives::bignum_to_bytes(found.key.key.n), c.key->n) << c.wanted;
    EXPECT_EQ(found.user_id.text, c.user_id) << c.wanted;
  }
  // "example.com" occurs in both user IDs and yields sales, the first in the ring. Likewise
  // "sales" below matches the sales key's first user ID.
  FoundKey found = find_key(ring, "orders");
  EXPECT_EQ(bytes_of(found.key.key_id), pgp_key_id(orders));
  // As tested, user ID trust 0x83 gives complete validity with the warn-only bit set, 2 gives
  // marginal and 1 gives untrusted.
  EXPECT_EQ(validity(found.user_id), KeyValidity::kComplete);
  EXPECT_TRUE(found.user_id.trust & kTrustWarnOnly);
  EXPECT_EQ(found.key.trust, 7);
  EXPECT_FALSE(found.key.revoked);
  EXPECT_EQ(validity(find_key(ring, "second").user_id), KeyValidity::kUntrusted);
  EXPECT_EQ(validity(find_key(ring, "sales").user_id), KeyValidity::kMarginal);
}

TEST(KeyRing, CompromiseCertificateMarksTheKeyRevoked) {
  const PgpTestKey key = make_pgp_test_key(512);
  PgpRingOptions revoked_key;
  revoked_key.revoked = true;
  std::string revoked = pgp_public_ring_entry(key, "Revoked <r@example.com>", revoked_key);
  // The certificate comes after the whole entry, so it follows the user ID instead of the key
  // packet.
  std::string signed_only = ring_entry(fake_pgp_test_key(512), "Signed <s@example.com>") + compromise_certificate();
  EXPECT_TRUE(find_key(revoked, "revoked").key.revoked);
  EXPECT_FALSE(find_key(signed_only, "signed").key.revoked);  // a certificate on the user ID, not the key
}

TEST(KeyRing, PassesOverKeysItCannotUse) {
  const PgpTestKey key = fake_pgp_test_key(512);
  // The version 4 body has no two-byte validity field. The version 3 body below has one but an
  // algorithm byte other than 1. Every user ID contains "orders", so only the last, usable key can
  // match.
  std::string v4_key = std::string("\x04\x2a\x00\x00\x00\x01", 6) + pgp_mpi(key.n) + pgp_mpi(key.e);
  std::string elgamal = std::string("\x03\x2a\x00\x00\x00\x00\x00\x10", 8) + pgp_mpi(key.n) + pgp_mpi(key.e);
  std::string ring = pgp_packet(kPgpPublicKey, v4_key) + pgp_packet(kPgpUserId, "Orders v4") +
                     pgp_packet(kPgpPublicKey, elgamal) + pgp_packet(kPgpUserId, "Orders other") +
                     pgp_packet(kPgpSecretKey, "whatever") + pgp_packet(kPgpUserId, "Orders secret") +
                     ring_entry(key, "Orders usable");
  FoundKey found = find_key(ring, "orders");
  ASSERT_EQ(found.status, FindStatus::kFound);
  EXPECT_EQ(found.user_id.text, "Orders usable");
}

// A damaged ring never crashes, loops or reads outside its bytes (the test
// runs under the address sanitizer): it is unreadable, or, when the damage
// lies after the wanted key, still gives that key.
TEST(KeyRing, DamagedRingsAreUnreadable) {
  const PgpTestKey key = fake_pgp_test_key(1024);
  std::string good = ring_entry(key, "Shop Orders");
  auto key_with_modulus = [&](std::string modulus) {
    // A version 3 key packet whose modulus field is passed raw: its bit count, then its bytes. The
    // real exponent and a matching user ID follow.
    return pgp_packet(kPgpPublicKey, std::string("\x03\x2a\x00\x00\x00\x00\x00\x01", 8) + modulus + pgp_mpi(key.e)) +
           pgp_packet(kPgpUserId, "Shop Orders");
  };
  struct Case {
    const char* name;
    std::string ring;
  } cases[] = {
      {"not a packet", "\x01\x02\x03"},
      {"new-format header", std::string("\xd9\x05", 2) + "hello"},
      {"length of unknown size", std::string("\x9b", 1) + good},
      {"length beyond the end", std::string("\x99\xff\xff", 3) + good},
      {"four-byte length near 4 GiB", std::string("\x9a\xff\xff\xff\xf0", 5) + good},
      {"header cut short", std::string("\x99\x01", 2)},
      {"key packet too short", pgp_packet(kPgpPublicKey, "\x03\x00")},
      {"modulus of zero bits", key_with_modulus(std::string("\x00\x00", 2))},
      {"modulus of 65535 bits", key_with_modulus(std::string("\xff\xff", 2) + std::string(8192, '\x01'))},
      {"modulus of 5000 bits", key_with_modulus(std::string("\x13\x88", 2) + std::string(625, '\x01'))},
      {"modulus longer than the packet", key_with_modulus(std::string("\x04\x00", 2) + std::string(10, '\x01'))},
      {"modulus all zero bytes", key_with_modulus(std::string("\x00\x10\x00\x00", 4))},
      {"compromise certificate cut short", pgp_packet(kPgpPublicKey, pgp_public_key_fields(key)) +
                                               pgp_packet(kPgpSignature, "\x03") + pgp_packet(kPgpUserId, "Shop")},
  };
  // Header bytes traced: 0x9b is 1 0 0110 11, which is tag 6 with length type 3. 0x99 is tag 6
  // with a two-byte length (65535, past the end). 0xd9 has bit 6 set.
  for (const Case& c : cases) EXPECT_EQ(find_key(c.ring, "shop").status, FindStatus::kUnreadable) << c.name;

  // The cut-short header follows the "Other" entry directly. So "shop", whose entry ends where the
  // next key begins, is still found, but "other" is unreadable.
  std::string after_next_key = good + ring_entry(fake_pgp_test_key(512), "Other") + "\x99\xff";
  EXPECT_EQ(find_key(after_next_key, "shop").status, FindStatus::kFound);
  EXPECT_EQ(find_key(after_next_key, "other").status, FindStatus::kUnreadable);
  std::size_t key_packet = pgp_packet(kPgpPublicKey, pgp_public_key_fields(key)).size();
  // Only prefixes shorter than the key packet must be unreadable. Longer ones may or may not yield
  // the key.
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    FoundKey found = find_key(good.substr(0, cut), "shop");
    if (cut < key_packet) {
      EXPECT_EQ(found.status, FindStatus::kUnreadable) << cut;
    }
  }
  // A fixed seed keeps the corruptions reproducible. Results are ignored, and the key ID search
  // exercises the second lookup path.
  std::mt19937 random(8);
  for (int round = 0; round < 2000; ++round) {
    std::string ring = good + good;
    for (int flips = 0; flips < 4; ++flips) ring[random() % ring.size()] = static_cast<char>(random());
    find_key(ring, "shop");
    find_key(ring, "0x0123");
  }
}

}  // namespace

}  // namespace shop
