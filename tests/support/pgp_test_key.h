// RSA key pairs for the tests of encrypted mail, made with OpenSSL (the shop
// never makes keys), and the RFC 1991 key ring packets that carry them: the
// public key ring entry the shop reads from "pubring.pgp", and the old
// (version 3) unprotected secret key that gpg1 imports. Both are certified by
// an MD5 self-signature, so gpg1 needs --allow-weak-digest-algos.
#pragma once
#include <cstdint>
#include <string>

struct PgpTestKey {
  // Big-endian integers; the secret ones are empty for a fake key.
  std::string n, e, d, p, q, u;  // p < q, u = p^-1 mod q
};

PgpTestKey make_pgp_test_key(int bits);
// A public key whose modulus is a random odd number of exactly `bits` bits:
// enough for the shop to look it up, judge its size and encrypt to it.
PgpTestKey fake_pgp_test_key(int bits);

// The low 64 bits of the modulus, in 16 upper-case hex digits.
std::string pgp_key_id_hex(const PgpTestKey& key);

struct PgpRingOptions {
  std::uint8_t key_trust = 0x07;
  std::uint8_t user_id_trust = 0x03;  // the user ID's validity: complete
  bool revoked = false;               // a key compromise certificate follows the key
};

// Key packet, [compromise certificate,] trust, user ID, trust, and for a key
// with its secret a self-signature. A revoked key needs its secret.
std::string pgp_public_ring_entry(const PgpTestKey& key, const std::string& user_id, const PgpRingOptions& options = {});
// Secret key packet, user ID, self-signature.
std::string pgp_secret_ring_entry(const PgpTestKey& key, const std::string& user_id);
