/*
 * Makes RSA keys with libcrypto and writes them out as RFC 1991 packets, byte by byte. pgp_mpi,
 * pgp_public_key_fields and pgp_packet are the building blocks. The two ring entries combine them
 * with trust and user ID packets, and self_signature signs through pgp_rsa_secret_apply. That
 * function throws for a fake key, so an entry carrying a self-signature needs a real key. Every
 * libcrypto failure goes through check and throws.
 */
#include "tests/support/pgp_test_key.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
using CtxPtr = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;

BnPtr new_bn() { return BnPtr(BN_new(), BN_free); }

BnPtr to_bn(const std::string& bytes) {
  return BnPtr(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr),
               BN_free);
}

std::string to_bytes(const BIGNUM* n) {
  std::string bytes(BN_num_bytes(n), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

// Counts significant bits: "\x00\x01\x00" skips one zero byte, starts at 16 and loses 7 for the
// leading 0x01, giving 9. Empty or all-zero input gives 0.
std::size_t bit_count(const std::string& big_endian) {
  std::size_t at = 0;
  while (at < big_endian.size() && big_endian[at] == 0) ++at;
  if (at == big_endian.size()) return 0;
  std::size_t bits = (big_endian.size() - at) * 8;
  for (unsigned char top = static_cast<unsigned char>(big_endian[at]); !(top & 0x80); top <<= 1) --bits;
  return bits;
}

void check(int ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("libcrypto: ") + what);
}

// Throws rather than returning a missing or half-made prime.
BnPtr prime(int bits, BN_CTX* ctx) {
  BnPtr p = new_bn();
  check(BN_generate_prime_ex2(p.get(), bits, 0, nullptr, nullptr, nullptr, ctx), "prime");
  return p;
}

// A version 3 signature of `sig_class` by the key itself over the key packet
// (as 0x99, two length bytes and the body) and `signed_text`, then the class
// and time bytes; MD5 in the PKCS #1 block 0, 1, 0xff..., 0, DigestInfo.
std::string self_signature(const PgpTestKey& key, const std::string& signed_text, char sig_class) {
  // The signature class, then a four-byte creation time.
  const std::string class_and_time = std::string(1, sig_class) + std::string("\x2a\x00\x00\x00", 4);
  const std::string fields = pgp_public_key_fields(key);
  // 0x99 is the old-format header of tag 6 with a two-byte length, so the hash sees the key as
  // such a packet whatever its size.
  const std::string hashed = std::string("\x99") + static_cast<char>(fields.size() >> 8) +
                             static_cast<char>(fields.size() & 0xff) + fields + signed_text + class_and_time;
  unsigned char digest[16];
  unsigned int digest_size = 0;
  check(EVP_Digest(hashed.data(), hashed.size(), digest, &digest_size, EVP_md5(), nullptr), "MD5");
  const std::string digest_info("\x30\x20\x30\x0c\x06\x08\x2a\x86\x48\x86\xf7\x0d\x02\x05\x05\x00\x04\x10", 18);
  // The block is as long as the modulus in bytes. A 512-bit key gives 64 bytes, of which 64 - 3 -
  // 18 - 16 = 27 are 0xff, so the modulus needs at least 37 bytes.
  const std::size_t size = (bit_count(key.n) + 7) / 8;
  const std::string block = std::string("\x00\x01", 2) + std::string(size - 3 - digest_info.size() - 16, '\xff') +
                            '\0' + digest_info + std::string(reinterpret_cast<char*>(digest), 16);
  // The body is: version 3, five hashed bytes, class and time, the signer's key ID, RSA and MD5
  // algorithm bytes, the first two digest bytes as a quick check, then the signature as an MPI.
  const std::string body = std::string("\x03\x05", 2) + class_and_time + pgp_key_id(key) + "\x01\x01" +
                           static_cast<char>(digest[0]) + static_cast<char>(digest[1]) +
                           pgp_mpi(pgp_rsa_secret_apply(key, block));
  return pgp_packet(kPgpSignature, body);
}

}  // namespace

PgpTestKey make_pgp_test_key(int bits) {
  CtxPtr ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr e = new_bn();
  check(BN_set_word(e.get(), 65537), "e");
  for (;;) {
    // Primes with their two top bits set make a modulus of exactly `bits` bits.
    BnPtr p = prime(bits / 2, ctx.get());
    BnPtr q = prime(bits - bits / 2, ctx.get());
    // Equal primes would not give an RSA modulus, so both are drawn again.
    if (BN_cmp(p.get(), q.get()) == 0) continue;
    // Swapped so that p < q, which u = p^-1 mod q relies on.
    if (BN_cmp(p.get(), q.get()) > 0) std::swap(p, q);
    BnPtr n = new_bn(), phi = new_bn(), p1 = new_bn(), q1 = new_bn(), d = new_bn(), u = new_bn();
    check(BN_mul(n.get(), p.get(), q.get(), ctx.get()), "n");
    check(BN_sub(p1.get(), p.get(), BN_value_one()) && BN_sub(q1.get(), q.get(), BN_value_one()), "p-1, q-1");
    check(BN_mul(phi.get(), p1.get(), q1.get(), ctx.get()), "phi");
    if (!BN_mod_inverse(d.get(), e.get(), phi.get(), ctx.get())) continue;  // e divides p-1 or q-1
    check(BN_mod_inverse(u.get(), p.get(), q.get(), ctx.get()) != nullptr, "u");
    if (BN_num_bits(n.get()) != bits) throw std::runtime_error("modulus of the wrong size");
    // Fields are returned in the struct's order n, e, d, p, q, u.
    return {to_bytes(n.get()), to_bytes(e.get()), to_bytes(d.get()),
            to_bytes(p.get()), to_bytes(q.get()), to_bytes(u.get())};
  }
}

PgpTestKey fake_pgp_test_key(int bits) {
  BnPtr n = new_bn();
  // The top bit is set and the number is odd, so it has exactly `bits` bits. No factors are known,
  // so d, p, q and u stay empty.
  check(BN_rand(n.get(), bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD), "random modulus");
  return {to_bytes(n.get()), "\x01\x00\x01", "", "", "", ""};
}

std::string pgp_key_id(const PgpTestKey& key) {
  // Eight zero bytes go in front so the result stays 8 bytes for short moduli; a 5-byte modulus
  // gives 3 zero bytes followed by the modulus.
  std::string n = std::string(8, '\0') + key.n;
  return n.substr(n.size() - 8);
}

std::string pgp_key_id_hex(const PgpTestKey& key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : pgp_key_id(key)) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::string pgp_rsa_secret_apply(const PgpTestKey& key, const std::string& input) {
  if (key.d.empty()) throw std::runtime_error("a fake key has no secret");
  CtxPtr ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr result = new_bn();
  check(BN_mod_exp(result.get(), to_bn(input).get(), to_bn(key.d).get(), to_bn(key.n).get(), ctx.get()), "mod exp");
  // BN_bn2binpad left-pads with zeros, so a result shorter than the modulus still fills all of its
  // bytes.
  std::string bytes(BN_num_bytes(to_bn(key.n).get()), '\0');
  check(BN_bn2binpad(result.get(), reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) >= 0,
        "result bytes");
  return bytes;
}

std::string pgp_mpi(const std::string& big_endian) {
  std::size_t bits = bit_count(big_endian);
  // Leading zero bytes are dropped: "\x01\x00\x01" is 17 bits and becomes 00 11 01 00 01. An empty
  // or all-zero value gives just the two zero count bytes.
  std::string bytes = big_endian.substr(big_endian.size() - (bits + 7) / 8);
  return std::string{static_cast<char>(bits >> 8), static_cast<char>(bits & 0xff)} + bytes;
}

std::string pgp_packet(int tag, const std::string& body) {
  std::size_t size = body.size();
  std::string header;
  // The low two header bits give the length field's size: 0 for one byte, 1 for two, 2 for four. A
  // 300-byte body of tag 6 gets 0x99 0x01 0x2c.
  if (size < 0x100) {
    header = {static_cast<char>(0x80 | tag << 2), static_cast<char>(size)};
  } else if (size < 0x10000) {
    header = {static_cast<char>(0x80 | tag << 2 | 1), static_cast<char>(size >> 8), static_cast<char>(size)};
  } else {
    header = {static_cast<char>(0x80 | tag << 2 | 2), static_cast<char>(size >> 24), static_cast<char>(size >> 16),
              static_cast<char>(size >> 8), static_cast<char>(size)};
  }
  return header + body;
}

// Created at 0x2a000000, no validity limit.
std::string pgp_public_key_fields(const PgpTestKey& key) {
  return std::string("\x03\x2a\x00\x00\x00\x00\x00\x01", 8) + pgp_mpi(key.n) + pgp_mpi(key.e);
}

std::string pgp_public_ring_entry(const PgpTestKey& key, const std::string& user_id, const PgpRingOptions& options) {
  std::string entry = pgp_packet(kPgpPublicKey, pgp_public_key_fields(key));
  // Class 0x20 with empty signed text signs the key alone, and it is placed directly after the key
  // packet.
  if (options.revoked) entry += self_signature(key, "", '\x20');
  entry += pgp_packet(kPgpTrust, std::string(1, static_cast<char>(options.key_trust)));
  entry += pgp_packet(kPgpUserId, user_id);
  entry += pgp_packet(kPgpTrust, std::string(1, static_cast<char>(options.user_id_trust)));
  if (!key.d.empty()) entry += self_signature(key, user_id, '\x10');
  return entry;
}

std::string pgp_secret_ring_entry(const PgpTestKey& key, const std::string& user_id) {
  // The checksum below runs over these MPIs, their bit counts included.
  const std::string secret = pgp_mpi(key.d) + pgp_mpi(key.p) + pgp_mpi(key.q) + pgp_mpi(key.u);
  unsigned sum = 0;
  for (unsigned char c : secret) sum += c;
  // The zero byte after the public fields says the secret fields are not encrypted.
  std::string body = pgp_public_key_fields(key) + '\0' + secret;
  // The checksum is the byte sum mod 65536, high byte first: a sum of 70000 gives 0x11 0x70.
  body += static_cast<char>(sum >> 8 & 0xff);
  body += static_cast<char>(sum & 0xff);
  return pgp_packet(kPgpSecretKey, body) + pgp_packet(kPgpUserId, user_id) + self_signature(key, user_id, '\x10');
}
