/*
 * Derives the keys that protect requests and replies from the merchant key, a session text and the
 * fixed shared keys, with every digest made by keyed SHA-1. merchant_material runs first and joins
 * two 20-byte digests of the merchant key into 40 bytes. request_keys and reply_keys then mix
 * those bytes with digests of the session text into a cipher key and a MAC key. Each direction
 * uses its own fixed keys and labels. Intermediate digests are wiped once used.
 */
#include "shop/payment/mck_keys.h"

#include <algorithm>

#include "primitives/keyed_sha1.h"
#include "primitives/wipe.h"
#include "shop/payment/mck_fixed_keys.h"

namespace shop {

namespace {

constexpr std::string_view kRequestLabel = "Bomr nallcpzd ek XUWZ";
constexpr std::string_view kRequestMacLabel = "Jcpwhrtz hjvrb wazi.";
constexpr std::string_view kReplyMacLabel = "Pzfd ub pobkolrw ljkw.";

// H where the key is one of ours and never too long.
primitives::Sha1Digest hash(primitives::ByteView key, primitives::ByteView message) {
  primitives::Sha1Digest out{};
  primitives::keyed_sha1(key, message, out);
  return out;
}

}  // namespace

MerchantMaterial merchant_material(std::string_view merchant_key) {
  MerchantMaterial material;
  primitives::Sha1Digest first = hash(primitives::as_bytes(kMckKeyB), primitives::as_bytes(merchant_key));
  primitives::Sha1Digest second = hash(primitives::as_bytes(kMckKeyA), primitives::as_bytes(merchant_key));
  std::copy(first.begin(), first.end(), material.begin());
  std::copy(second.begin(), second.end(), material.begin() + 20);
  primitives::wipe(first);
  primitives::wipe(second);
  return material;
}

int request_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys) {
  primitives::Sha1Digest x = hash(primitives::as_bytes(kMckKeyC), primitives::as_bytes(session));
  primitives::Sha1Digest label_hash = hash(primitives::as_bytes(kMckKeyD), primitives::as_bytes(kRequestLabel));
  std::array<std::uint8_t, 21> y{};
  std::copy(label_hash.begin(), label_hash.end(), y.begin());
  // Each source wraps at its own length: x every 20 bytes, y every 21 starting at index 4 with its
  // last byte left zero, and the merchant material every 40.
  for (std::size_t i = 0; i < keys.cipher.size(); ++i) keys.cipher[i] = x[i % 20] ^ y[(i + 4) % 21] ^ merchant[i % 40];
  primitives::Sha1Digest t = hash(merchant, primitives::as_bytes(kRequestMacLabel));
  // Here the session text keys a digest of the merchant material and label. reply_keys instead
  // keys the merchant material with the session text, then hashes that result with the label. The
  // code from this call is the function's result.
  int code = primitives::keyed_sha1(primitives::as_bytes(session), t, keys.mac_key);
  primitives::wipe(x);
  primitives::wipe(t);
  return code;
}

int reply_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys) {
  primitives::Sha1Digest x = hash(primitives::as_bytes(kMckKeyE), primitives::as_bytes(session));
  for (std::size_t i = 0; i < keys.cipher.size(); ++i) keys.cipher[i] = x[i % 20] ^ merchant[i % 40];
  primitives::wipe(x);
  primitives::Sha1Digest t{};
  // A failure here returns with keys.cipher already filled but mac_key not yet set.
  if (int code = primitives::keyed_sha1(primitives::as_bytes(session), merchant, t); code != 0) return code;
  keys.mac_key = hash(t, primitives::as_bytes(kReplyMacLabel));
  primitives::wipe(t);
  return 0;
}

}  // namespace shop
