#include "tests/support/pgp_test_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

namespace {

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
using CtxPtr = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;

BnPtr new_bn() { return BnPtr(BN_new(), BN_free); }

BnPtr to_bn(const std::string& bytes) {
  return BnPtr(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                         nullptr),
               BN_free);
}

std::string to_bytes(const BIGNUM* n) {
  std::string bytes(BN_num_bytes(n), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

std::string key_param(EVP_PKEY* key, const char* name) {
  BIGNUM* value = nullptr;
  if (!EVP_PKEY_get_bn_param(key, name, &value)) throw std::runtime_error(std::string("no RSA parameter ") + name);
  BnPtr owned(value, BN_free);
  return to_bytes(value);
}

std::size_t bit_count(const std::string& big_endian) {
  std::size_t at = 0;
  while (at < big_endian.size() && big_endian[at] == 0) ++at;
  if (at == big_endian.size()) return 0;
  std::size_t bits = (big_endian.size() - at) * 8;
  for (unsigned char top = static_cast<unsigned char>(big_endian[at]); !(top & 0x80); top <<= 1) --bits;
  return bits;
}

std::string mpi(const std::string& big_endian) {
  std::size_t bits = bit_count(big_endian);
  std::string bytes = big_endian.substr(big_endian.size() - (bits + 7) / 8);
  return std::string{static_cast<char>(bits >> 8), static_cast<char>(bits & 0xff)} + bytes;
}

enum Tag { kSignature = 2, kSecretKey = 5, kPublicKey = 6, kTrust = 12, kUserId = 13 };

// Old-format header with the shortest length field.
std::string packet(int tag, const std::string& body) {
  std::size_t size = body.size();
  std::string header;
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

// Version 3, created at 0x2a000000, no validity limit, RSA, n, e.
std::string public_fields(const PgpTestKey& key) {
  return std::string("\x03\x2a\x00\x00\x00\x00\x00\x01", 8) + mpi(key.n) + mpi(key.e);
}

std::string key_id(const PgpTestKey& key) {
  std::string n = std::string(8, '\0') + key.n;
  return n.substr(n.size() - 8);
}

// A version 3 signature of `sig_class` by the key itself over the key packet
// (as 0x99, two length bytes and the body) and `signed_text`, then the class
// and time bytes; MD5 in the PKCS #1 block 0, 1, 0xff..., 0, DigestInfo.
std::string self_signature(const PgpTestKey& key, const std::string& signed_text, char sig_class) {
  const std::string class_and_time = std::string(1, sig_class) + std::string("\x2a\x00\x00\x00", 4);
  const std::string fields = public_fields(key);
  const std::string hashed = std::string("\x99") + static_cast<char>(fields.size() >> 8) +
                             static_cast<char>(fields.size() & 0xff) + fields + signed_text + class_and_time;
  unsigned char digest[16];
  unsigned int digest_size = 0;
  EVP_Digest(hashed.data(), hashed.size(), digest, &digest_size, EVP_md5(), nullptr);
  const std::string digest_info("\x30\x20\x30\x0c\x06\x08\x2a\x86\x48\x86\xf7\x0d\x02\x05\x05\x00\x04\x10", 18);
  const std::size_t size = (bit_count(key.n) + 7) / 8;
  const std::string block = std::string("\x00\x01", 2) + std::string(size - 3 - digest_info.size() - 16, '\xff') +
                            '\0' + digest_info + std::string(reinterpret_cast<char*>(digest), 16);
  CtxPtr ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr signature = new_bn();
  BN_mod_exp(signature.get(), to_bn(block).get(), to_bn(key.d).get(), to_bn(key.n).get(), ctx.get());
  const std::string body = std::string("\x03\x05", 2) + class_and_time + key_id(key) + "\x01\x01" +
                           static_cast<char>(digest[0]) + static_cast<char>(digest[1]) + mpi(to_bytes(signature.get()));
  return packet(kSignature, body);
}

}  // namespace

PgpTestKey make_pgp_test_key(int bits) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_RSA_gen(static_cast<unsigned>(bits)), EVP_PKEY_free);
  if (!pkey) throw std::runtime_error("RSA key generation failed");
  PgpTestKey key;
  key.n = key_param(pkey.get(), OSSL_PKEY_PARAM_RSA_N);
  key.e = key_param(pkey.get(), OSSL_PKEY_PARAM_RSA_E);
  key.d = key_param(pkey.get(), OSSL_PKEY_PARAM_RSA_D);
  key.p = key_param(pkey.get(), OSSL_PKEY_PARAM_RSA_FACTOR1);
  key.q = key_param(pkey.get(), OSSL_PKEY_PARAM_RSA_FACTOR2);
  if (BN_cmp(to_bn(key.p).get(), to_bn(key.q).get()) > 0) std::swap(key.p, key.q);
  CtxPtr ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr u = new_bn();
  BN_mod_inverse(u.get(), to_bn(key.p).get(), to_bn(key.q).get(), ctx.get());
  key.u = to_bytes(u.get());
  return key;
}

PgpTestKey fake_pgp_test_key(int bits) {
  BnPtr n = new_bn();
  BN_rand(n.get(), bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
  return {to_bytes(n.get()), "\x01\x00\x01", "", "", "", ""};
}

std::string pgp_key_id_hex(const PgpTestKey& key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : key_id(key)) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::string pgp_public_ring_entry(const PgpTestKey& key, const std::string& user_id, const PgpRingOptions& options) {
  std::string entry = packet(kPublicKey, public_fields(key));
  if (options.revoked) entry += self_signature(key, "", '\x20');
  entry += packet(kTrust, std::string(1, static_cast<char>(options.key_trust)));
  entry += packet(kUserId, user_id);
  entry += packet(kTrust, std::string(1, static_cast<char>(options.user_id_trust)));
  if (!key.d.empty()) entry += self_signature(key, user_id, '\x10');
  return entry;
}

std::string pgp_secret_ring_entry(const PgpTestKey& key, const std::string& user_id) {
  const std::string secret = mpi(key.d) + mpi(key.p) + mpi(key.q) + mpi(key.u);
  unsigned sum = 0;
  for (unsigned char c : secret) sum += c;
  std::string body = public_fields(key) + '\0' + secret;
  body += static_cast<char>(sum >> 8 & 0xff);
  body += static_cast<char>(sum & 0xff);
  return packet(kSecretKey, body) + packet(kUserId, user_id) + self_signature(key, user_id, '\x10');
}
