// The one source of RSA keys for the tests of encrypted mail, and the RFC 1991
// packets that carry them. Keys come from OpenSSL's libcrypto, never from the
// shop's own big numbers: the product does not make the keys that test it.
//
// - make_pgp_test_key: a real key pair of exactly `bits` bits, e = 65537,
//   made from two primes, so also below the 512 bits that OpenSSL's own key
//   generation asks for.
// - fake_pgp_test_key: a public key whose modulus is a random odd number of
//   exactly `bits` bits: enough for the shop to look it up, judge its size
//   and encrypt to it, but nobody can decrypt.
// - The ring entries are built here too, byte by byte, so a fault in the
//   shop's packet writer cannot hide in its own test input. Entries of keys
//   with a secret carry an MD5 self-signature (gpg1 needs
//   --allow-weak-digest-algos).
// Failures of libcrypto end the test with std::runtime_error.
#pragma once
#include <cstdint>
#include <string>

struct PgpTestKey {
  // Big-endian integers without leading zero bytes; the secret ones are
  // empty for a fake key.
  std::string n, e, d, p, q, u;  // p < q, u = p^-1 mod q
};

PgpTestKey make_pgp_test_key(int bits);
PgpTestKey fake_pgp_test_key(int bits);

// The low 64 bits of the modulus: 8 bytes, and in 16 upper-case hex digits.
std::string pgp_key_id(const PgpTestKey& key);
std::string pgp_key_id_hex(const PgpTestKey& key);

// `input` (big-endian) raised to the secret exponent modulo n, as many bytes
// as the modulus: what the holder of the secret key recovers.
std::string pgp_rsa_secret_apply(const PgpTestKey& key, const std::string& input);

// Packet tags of RFC 1991 that the tests build.
enum PgpTestTag : int {
  kPgpSignature = 2,
  kPgpSecretKey = 5,
  kPgpPublicKey = 6,
  kPgpTrust = 12,
  kPgpUserId = 13,
  kPgpComment = 14,
};

// An old-format packet with the shortest length field.
std::string pgp_packet(int tag, const std::string& body);
// A multiprecision integer: bit count in two bytes, then the value.
std::string pgp_mpi(const std::string& big_endian);
// Version 3 key fields: version, creation time, validity days, RSA, n, e.
std::string pgp_public_key_fields(const PgpTestKey& key);

struct PgpRingOptions {
  std::uint8_t key_trust = 0x07;
  std::uint8_t user_id_trust = 0x03;  // the user ID's validity: complete
  bool revoked = false;               // a key compromise certificate follows the key
};

// Key packet, [compromise certificate,] trust, user ID, trust, and for a key
// with its secret a self-signature. A revoked key needs its secret.
std::string pgp_public_ring_entry(const PgpTestKey& key, const std::string& user_id,
                                  const PgpRingOptions& options = {});
// Secret key packet (unprotected), user ID, self-signature.
std::string pgp_secret_ring_entry(const PgpTestKey& key, const std::string& user_id);
