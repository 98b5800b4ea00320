// Reading a public key ring in the RFC 1991 key format.
//
// A ring is a sequence of old-format packets. A key's entry is its public key
// packet (version 2 or 3, algorithm RSA) and what follows up to the next key:
// a key compromise certificate (a signature of class 0x20 before the first
// user ID, which marks the key revoked), trust packets, user ID packets, and
// signatures on them. The key ID is the low 64 bits of the modulus. A trust packet belongs to the
// packet right before it: the key's trust byte, or a user ID's validity.
// Keys of other versions or algorithms, secret keys, comments and unknown
// packets are passed over.
//
// `find_key` returns the first key with a user ID that contains `user_id`
// (compared without regard to case) or, for a text "0x" followed by hex
// digits, whose key ID ends in those digits; `user_id` names that user ID
// (for a key ID match, the key's first one). A ring that is damaged before
// the match (a packet cut short, a length beyond the end or of unknown size,
// a modulus or exponent of zero bits or more than 4096 bits) gives
// `kUnreadable`; the reader never reads outside `ring`.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shop/crypt/packet.h"
#include "shop/crypt/rsa_session.h"

namespace shop {

constexpr std::size_t kMaxReadableKeyBits = 4096;

// Validity of a user ID, the low two bits of its trust byte.
enum class KeyValidity { kUnknown = 0, kUntrusted = 1, kMarginal = 2, kComplete = 3 };
constexpr std::uint8_t kTrustWarnOnly = 0x80;  // the user approved the key anyway

struct RingUserId {
  std::string text;
  std::uint8_t trust = 0;
};

struct RingKey {
  RsaPublicKey key;
  KeyId key_id{};
  std::uint8_t trust = 0;
  bool revoked = false;
  std::vector<RingUserId> user_ids;
};

enum class FindStatus { kFound, kNotFound, kUnreadable };

struct FoundKey {
  FindStatus status = FindStatus::kNotFound;
  RingKey key;
  RingUserId user_id;
};

FoundKey find_key(std::string_view ring, std::string_view user_id);
KeyValidity validity(const RingUserId& user_id);
std::string key_id_hex(const KeyId& key_id);  // 16 upper-case hex digits

}  // namespace shop
