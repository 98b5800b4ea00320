// Key derivation of the payment protocol. H is the keyed SHA-1 (keyed_sha1.h).
//
// Merchant material M (40 bytes) from the merchant key mk:
//   H(K_B, mk) followed by H(K_A, mk).
// Request keys, from M and the request's session text s:
//   X = H(K_C, s); Y = H(K_D, "Bomr nallcpzd ek XUWZ") and one zero byte;
//   B[i] = X[i mod 20] ^ Y[(i + 4) mod 21] ^ M[i mod 40] for i in 0..31;
//   MAC key = H(s, H(M, "Jcpwhrtz hjvrb wazi.")).
// Reply keys, from M and the reply's session text s:
//   B[i] = H(K_E, s)[i mod 20] ^ M[i mod 40];
//   MAC key = H(H(s, M), "Pzfd ub pobkolrw ljkw.").
// B is the cipher's key material (initial vector, K1, K2, K3).
//
// The derivations return 0, or -12 when s is too long to serve as a key
// (more than 80 bytes). `SessionKeys` wipes itself when it goes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "primitives/des3_cbc.h"
#include "primitives/sha1.h"
#include "primitives/wipe.h"

namespace shop {

using MerchantMaterial = std::array<std::uint8_t, 40>;

struct SessionKeys {
  primitives::Des3KeyMaterial cipher{};
  primitives::Sha1Digest mac_key{};

  SessionKeys() = default;
  SessionKeys(const SessionKeys&) = delete;
  SessionKeys& operator=(const SessionKeys&) = delete;
  ~SessionKeys() {
    primitives::wipe(cipher);
    primitives::wipe(mac_key);
  }
};

MerchantMaterial merchant_material(std::string_view merchant_key);
int request_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys);
int reply_keys(const MerchantMaterial& merchant, std::string_view session, SessionKeys& keys);

}  // namespace shop
