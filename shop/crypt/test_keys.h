// RSA key pairs made by the crypt tests (the product never makes keys), and
// the key ring packets that carry them: the public key ring entry the shop
// reads, and the old (version 3) secret key packet that gpg1 imports.
#pragma once
#include <random>
#include <string>

#include "shop/crypt/packet.h"
#include "shop/primitives/bignum.h"
#include "shop/primitives/md5.h"

namespace pgp {

struct TestKeyPair {
  Bignum n, e, d, p, q, u;  // p < q, u = p^-1 mod q
};

inline Bignum test_random_number(std::size_t bits, std::mt19937_64& random) {
  std::string bytes((bits + 7) / 8, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  bytes[0] = static_cast<char>((bytes[0] & (0xff >> (8 * bytes.size() - bits))) | (0xc0 >> (8 * bytes.size() - bits)));
  bytes.back() = static_cast<char>(bytes.back() | 1);
  return bignum_from_bytes(bytes);
}

inline bool test_is_prime(const Bignum& n) {
  const Bignum one = bignum_from_uint(1);
  for (std::uint64_t small = 3; small < 2000; small += 2)
    if (is_zero(divide(n, bignum_from_uint(small)).remainder)) return false;
  Bignum n_minus_1 = subtract(n, one);
  Bignum odd = n_minus_1;
  int twos = 0;
  while (!is_zero(odd) && (odd.limbs[0] & 1) == 0) {
    odd = divide(odd, bignum_from_uint(2)).quotient;
    ++twos;
  }
  for (std::uint64_t base : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    Bignum x = mod_pow(bignum_from_uint(base), odd, n);
    if (compare(x, one) == 0 || compare(x, n_minus_1) == 0) continue;
    bool witness = true;
    for (int i = 1; i < twos && witness; ++i) {
      x = divide(multiply(x, x), n).remainder;
      if (compare(x, n_minus_1) == 0) witness = false;
    }
    if (witness) return false;
  }
  return true;
}

inline Bignum test_random_prime(std::size_t bits, std::mt19937_64& random) {
  const std::uint64_t e = 65537;
  for (;;) {
    Bignum candidate = test_random_number(bits, random);
    if (divide(candidate, bignum_from_uint(e)).remainder.limbs == bignum_from_uint(1).limbs) continue;  // e | p-1
    if (test_is_prime(candidate)) return candidate;
  }
}

inline TestKeyPair make_test_key_pair(std::size_t bits, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  TestKeyPair key;
  key.e = bignum_from_uint(65537);
  key.p = test_random_prime(bits / 2, random);
  do key.q = test_random_prime(bits - bits / 2, random);
  while (compare(key.p, key.q) == 0);
  if (compare(key.p, key.q) > 0) std::swap(key.p, key.q);
  key.n = multiply(key.p, key.q);
  const Bignum one = bignum_from_uint(1);
  Bignum phi = multiply(subtract(key.p, one), subtract(key.q, one));
  // d = (1 + k * phi) / e for the k with k * phi = -1 (mod e).
  std::uint64_t phi_mod_e = divide(phi, key.e).remainder.limbs.empty() ? 0 : divide(phi, key.e).remainder.limbs[0];
  std::uint64_t k = 1;
  while ((k * phi_mod_e) % 65537 != 65536) ++k;
  key.d = divide(add(one, multiply(bignum_from_uint(k), phi)), key.e).quotient;
  key.u = mod_pow(key.p, subtract(key.q, bignum_from_uint(2)), key.q);
  return key;
}

inline KeyId test_key_id(const TestKeyPair& key) {
  std::string bytes = bignum_to_bytes(key.n, 8);
  KeyId id;
  for (int i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(bytes[bytes.size() - 8 + i]);
  return id;
}

// Version 3 key fields up to the public integers: version, creation time,
// validity days, algorithm RSA, n, e.
inline std::string test_public_fields(const TestKeyPair& key) {
  return std::string("\x03\x2a\x00\x00\x00\x00\x00\x01", 8) + mpi(key.n) + mpi(key.e);
}

inline std::string test_packet(int tag, const std::string& body) { return packet_header(tag, body.size()) + body; }

// A public key ring entry: key, its trust byte, the user ID and its trust byte.
inline std::string test_public_ring_entry(const TestKeyPair& key, const std::string& user_id,
                                          std::uint8_t user_trust = 3, const std::string& extra_after_key = "") {
  return test_packet(kTagPublicKey, test_public_fields(key)) + test_packet(kTagTrust, std::string(1, '\x07')) +
         extra_after_key + test_packet(kTagUserId, user_id) +
         test_packet(kTagTrust, std::string(1, static_cast<char>(user_trust)));
}

// A version 3 self-signature (class 0x10) that certifies `user_id` with the
// key itself, with MD5 over the key packet (as 0x99, two length bytes, body),
// the user ID and the class and time bytes; the digest is signed in the
// PKCS #1 block 0, 1, 0xff..., 0, MD5 algorithm identifier, digest.
inline std::string test_self_signature(const TestKeyPair& key, const std::string& user_id) {
  const std::string class_and_time("\x10\x2a\x00\x00\x00", 5);
  std::string fields = test_public_fields(key);
  std::string hashed = std::string("\x99") + static_cast<char>(fields.size() >> 8) +
                       static_cast<char>(fields.size() & 0xff) + fields + user_id + class_and_time;
  Md5Digest digest = md5(hashed);
  const std::string md5_prefix("\x30\x20\x30\x0c\x06\x08\x2a\x86\x48\x86\xf7\x0d\x02\x05\x05\x00\x04\x10", 18);
  std::size_t size = (bit_length(key.n) + 7) / 8;
  std::string block = std::string("\x00\x01", 2) + std::string(size - 3 - md5_prefix.size() - 16, '\xff') + '\0' +
                      md5_prefix + std::string(digest.begin(), digest.end());
  Bignum signature = mod_pow(bignum_from_bytes(block), key.d, key.n);
  KeyId id = test_key_id(key);
  std::string body = std::string("\x03\x05", 2) + class_and_time + std::string(id.begin(), id.end()) + "\x01\x01" +
                     static_cast<char>(digest[0]) + static_cast<char>(digest[1]) + mpi(signature);
  return test_packet(kTagSignature, body);
}

// The unprotected version 3 secret key: the public fields, cipher 0, d, p, q,
// u, and the sum of the bytes of those four integers.
inline std::string test_secret_ring_entry(const TestKeyPair& key, const std::string& user_id) {
  std::string secret = mpi(key.d) + mpi(key.p) + mpi(key.q) + mpi(key.u);
  unsigned sum = 0;
  for (unsigned char c : secret) sum += c;
  std::string body = test_public_fields(key) + '\0' + secret;
  body += static_cast<char>(sum >> 8 & 0xff);
  body += static_cast<char>(sum & 0xff);
  return test_packet(kTagSecretKey, body) + test_packet(kTagUserId, user_id);
}

}  // namespace pgp
