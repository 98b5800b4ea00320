/*
 * Encrypts outgoing request pairs and opens incoming replies for the payment client. Both paths
 * fetch the merchant key from the run's configuration and derive 40 bytes of merchant material
 * from it. They combine that material with a session text into cipher and MAC keys, then wipe the
 * material at once. mck_encr makes a new session text, encrypts and MACs the plain bytes, and
 * packs all three as Base64 into an encoded list. mck_dec unpacks the list, decrypts, recomputes
 * the MAC and fills the reply only after the MACs agree.
 */
#include "shop/payment/mck_crypt.h"

#include <ctime>
#include <vector>

#include "os/process.h"
#include "primitives/base64.h"
#include "primitives/keyed_sha1.h"
#include "primitives/wipe.h"
#include "shop/payment/mck_errors.h"
#include "shop/payment/mck_keys.h"

namespace shop {

namespace {

// The merchant key of the run's configuration, or the code that says why
// there is none.
int merchant_key(const MckThreadState& state, std::string& key) {
  if (!state.config) return kConfigMissing;
  if (!state.config->merchant_key || state.config->merchant_key->empty()) return kNoMerchantKey;
  key = *state.config->merchant_key;
  return 0;
}

// True when `a` and `b` are equal; the time taken does not depend on where
// they differ.
bool same_digest(const primitives::Sha1Digest& a, const std::string& b) {
  std::uint8_t difference = 0;
  // This reads a.size() bytes of b, so the caller must first make sure b is that long, as mck_dec
  // does.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ static_cast<std::uint8_t>(b[i]);
  return difference == 0;
}

}  // namespace

std::string mck_session_text() {
  std::tm local = os::local_time(os::now());
  char when[64];
  // %e pads a single-digit day with a blank, so the day field is always two characters wide.
  std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
  return std::string(when) + " #" + std::to_string(os::process_id());
}

int mck_encr(const MckThreadState& state, std::string_view plain, std::string& body) {
  std::string key;
  if (int code = merchant_key(state, key); code != 0) return code;
  const MckLog log = state.log();
  MerchantMaterial merchant = merchant_material(key);
  std::string session = mck_session_text();
  std::string plain_bytes(plain);
  // The terminating zero byte is encrypted and MACed as well; mck_dec cuts the decrypted text at
  // its first zero byte.
  plain_bytes += '\0';

  SessionKeys keys;
  int inner = request_keys(merchant, session, keys);
  primitives::wipe(merchant);
  std::vector<std::uint8_t> cipher;
  primitives::Sha1Digest mac{};
  // When key derivation fails, nothing is encrypted and inner carries the key code into the error
  // below.
  if (inner == 0) {
    cipher = primitives::des3_cbc_encrypt(keys.cipher, primitives::as_bytes(plain_bytes));
    inner = primitives::keyed_sha1(keys.mac_key, primitives::as_bytes(plain_bytes), mac);
  }
  // The plain copy is wiped on both the success path and the failure path, before any return.
  primitives::wipe(std::span(reinterpret_cast<std::uint8_t*>(plain_bytes.data()), plain_bytes.size()));
  if (inner != 0) {
    mck_error(log, "%s: mck_encr: %s [%ld]", state.application_name.c_str(), mck_error_text(kCryptoFailure),
              static_cast<long>(inner));
    return kCryptoFailure;
  }
  mck_debug(log, 2, "mck_encr returned %d,\n input length = %d,\n output length= %d.\n", 0,
            static_cast<int>(plain_bytes.size()), static_cast<int>(cipher.size()));

  NvList list;
  nvl_add(list, "session-key", session);
  std::string mac_text = primitives::base64_encode(mac);
  nvl_add(list, "mac", mac_text);
  mck_debug(log, 2, "mac: %s\n", mac_text.c_str());
  std::string message = primitives::base64_encode(cipher);
  nvl_add(list, "message", message);
  body = nv_encode(log, list);
  return 0;
}

int mck_dec(const MckThreadState& state, std::string_view body, NvList& reply) {
  std::string key;
  if (int code = merchant_key(state, key); code != 0) return code;
  const MckLog log = state.log();
  NvList fields = nv_decode(log, body);
  std::string session = nv_get_or_empty(fields, "session-key");
  std::string mac = primitives::base64_decode(nv_get_or_empty(fields, "mac"));
  std::string cipher = primitives::base64_decode(nv_get_or_empty(fields, "message"));

  MerchantMaterial merchant = merchant_material(key);
  SessionKeys keys;
  int inner = reply_keys(merchant, session, keys);
  primitives::wipe(merchant);
  std::vector<std::uint8_t> plain;
  primitives::Sha1Digest computed{};
  if (inner == 0) inner = primitives::des3_cbc_decrypt(keys.cipher, primitives::as_bytes(cipher), plain);
  if (inner == 0) inner = primitives::keyed_sha1(keys.mac_key, plain, computed);
  if (inner != 0) {
    mck_error(log, "%s: mck_dec: %s: [%ld]", state.application_name.c_str(), mck_error_text(kCryptoFailure),
              static_cast<long>(inner));
    return kCryptoFailure;
  }
  // The size check runs first, so same_digest never reads past mac; a mac of the wrong length
  // counts as a mismatch, not a crypto failure.
  if (mac.size() != computed.size() || !same_digest(computed, mac)) return kMacMismatch;
  std::string text = primitives::as_text(plain);
  // reply is overwritten only here, after the MAC has matched, so every earlier return leaves it
  // as the caller passed it.
  reply = nv_decode(log, std::string_view(text).substr(0, text.find('\0')));
  return 0;
}

}  // namespace shop
