#include "shop/payment/mck_keys.h"

#include <algorithm>

#include "shop/payment/mck_fixed_keys.h"
#include "primitives/keyed_sha1.h"
#include "primitives/wipe.h"

namespace {

constexpr std::string_view kRequestLabel = "Bomr nallcpzd ek XUWZ";
constexpr std::string_view kRequestMacLabel = "Jcpwhrtz hjvrb wazi.";
constexpr std::string_view kReplyMacLabel = "Pzfd ub pobkolrw ljkw.";

// H where the key is one of ours and never too long.
Sha1Digest hash(ByteView key, ByteView message) {
  Sha1Digest out{};
  keyed_sha1(key, message, out);
  return out;
}

}  // namespace

MerchantMaterial merchant_material(std::string_view merchant_key) {
  MerchantMaterial material;
  Sha1Digest first = hash(as_bytes(kMckKeyB), as_bytes(merchant_key));
  Sha1Digest second = hash(as_bytes(kMckKeyA), as_bytes(merchant_key));
  std::copy(first.begin(), first.end(), material.begin());
  std::copy(second.begin(), second.end(), material.begin() + 20);
  wipe(first);
  wipe(second);
  return material;
}

int request_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys) {
  Sha1Digest x = hash(as_bytes(kMckKeyC), as_bytes(session));
  Sha1Digest label_hash = hash(as_bytes(kMckKeyD), as_bytes(kRequestLabel));
  std::array<std::uint8_t, 21> y{};
  std::copy(label_hash.begin(), label_hash.end(), y.begin());
  for (std::size_t i = 0; i < keys.cipher.size(); ++i) keys.cipher[i] = x[i % 20] ^ y[(i + 4) % 21] ^ merchant[i % 40];
  Sha1Digest t = hash(merchant, as_bytes(kRequestMacLabel));
  int code = keyed_sha1(as_bytes(session), t, keys.mac_key);
  wipe(x);
  wipe(t);
  return code;
}

int reply_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys) {
  Sha1Digest x = hash(as_bytes(kMckKeyE), as_bytes(session));
  for (std::size_t i = 0; i < keys.cipher.size(); ++i) keys.cipher[i] = x[i % 20] ^ merchant[i % 40];
  wipe(x);
  Sha1Digest t{};
  if (int code = keyed_sha1(as_bytes(session), merchant, t); code != 0) return code;
  keys.mac_key = hash(t, as_bytes(kReplyMacLabel));
  wipe(t);
  return 0;
}
