/*
 * Searches a public key ring for a recipient. find_key walks the ring packet by packet with
 * next_packet and starts a new entry at each usable key packet read by read_key_packet. It
 * collects the user IDs, trust bytes and key compromise mark that follow into that entry. On
 * reaching the next key or the ring's end it asks match whether the entry fits, and any unreadable
 * packet before a match makes the search kUnreadable.
 */
#include "shop/crypt/key_ring.h"

#include <optional>

#include "base/ascii.h"
#include "primitives/hex.h"

namespace shop {

namespace {

constexpr std::uint8_t kClassKeyCompromise = 0x20;

struct Packet {
  int tag;
  std::string_view body;
};

// Reads one packet at `pos`; nothing when the header or body leaves `ring`.
std::optional<Packet> next_packet(std::string_view ring, std::size_t& pos) {
  // pos never exceeds ring.size(), so this subtraction cannot wrap.
  std::size_t left = ring.size() - pos;
  if (left < 1) return std::nullopt;
  auto ctb = static_cast<std::uint8_t>(ring[pos]);
  // Bit 7 must be set and bit 6 clear, the old packet format; anything else counts as damage.
  if (!(ctb & 0x80) || (ctb & 0x40)) return std::nullopt;
  int length_type = ctb & 3;
  if (length_type == 3) return std::nullopt;
  // Length types 0, 1 and 2 give 1, 2 and 4 big-endian length bytes; type 3 carries no length and
  // is refused above.
  std::size_t length_bytes = std::size_t{1} << length_type;
  if (left < 1 + length_bytes) return std::nullopt;
  std::size_t length = 0;
  for (std::size_t i = 0; i < length_bytes; ++i) length = length << 8 | static_cast<std::uint8_t>(ring[pos + 1 + i]);
  // The bound is written as a subtraction from what is left, so a huge declared length cannot
  // overflow the check.
  if (length > left - 1 - length_bytes) return std::nullopt;
  // The tag is bits 2 to 5 of the first byte.
  Packet packet{(ctb >> 2) & 15, ring.substr(pos + 1 + length_bytes, length)};
  pos += 1 + length_bytes + length;
  return packet;
}

std::optional<primitives::Bignum> read_mpi(std::string_view body, std::size_t& pos) {
  if (body.size() - pos < 2) return std::nullopt;
  // A big-endian bit count, e.g. 512 bits take (512 + 7) / 8 = 64 bytes.
  std::size_t bits = static_cast<std::uint8_t>(body[pos]) << 8 | static_cast<std::uint8_t>(body[pos + 1]);
  std::size_t bytes = (bits + 7) / 8;
  // Zero bits, more than kMaxReadableKeyBits, or fewer bytes left than the count needs all mark
  // the ring as damaged.
  if (bits == 0 || bits > kMaxReadableKeyBits || body.size() - pos - 2 < bytes) return std::nullopt;
  primitives::Bignum n = primitives::bignum_from_bytes(body.substr(pos + 2, bytes));
  pos += 2 + bytes;
  // A value of zero is refused even when its bit count is not zero.
  if (primitives::is_zero(n)) return std::nullopt;
  return n;
}

enum class KeyPacket { kUsable, kOther, kDamaged };

// Version 2 or 3: version, creation time (4), validity days (2), algorithm,
// then the modulus n and the exponent e.
KeyPacket read_key_packet(std::string_view body, RingKey& key) {
  // Shorter than the fixed fields up to the algorithm byte at offset 7.
  if (body.size() < 8) return KeyPacket::kDamaged;
  auto version = static_cast<std::uint8_t>(body[0]);
  // Other versions and other algorithms are passed over, not treated as damage.
  if (version != 2 && version != 3) return KeyPacket::kOther;
  if (body[7] != 1) return KeyPacket::kOther;
  std::size_t pos = 8;
  std::optional<primitives::Bignum> n = read_mpi(body, pos);
  if (!n) return KeyPacket::kDamaged;
  std::optional<primitives::Bignum> e = read_mpi(body, pos);
  if (!e) return KeyPacket::kDamaged;
  key.key = {*n, *e};
  std::string bytes = primitives::bignum_to_bytes(*n, 8);
  // The last eight bytes of the modulus, its low 64 bits, form the key ID.
  for (std::size_t i = 0; i < 8; ++i) key.key_id[i] = static_cast<std::uint8_t>(bytes[bytes.size() - 8 + i]);
  return KeyPacket::kUsable;
}

bool key_id_matches(const KeyId& key_id, std::string_view hex) {
  // Only 1 to 16 hex digits can select a key ID.
  if (hex.empty() || hex.size() > 16) return false;
  for (char c : hex)
    if (!base::is_ascii_hex_digit(c)) return false;
  std::string full = key_id_hex(key_id);
  // Compares against the tail of the 16-digit ID, e.g. "1a2b" against its last four digits;
  // upper-casing makes the comparison case-insensitive.
  for (std::size_t i = 0; i < hex.size(); ++i)
    if (base::ascii_upper(hex[i]) != full[16 - hex.size() + i]) return false;
  return true;
}

// The user ID of `key` that `wanted` selects, if any.
std::optional<RingUserId> match(const RingKey& key, std::string_view wanted) {
  // The "0x" prefix is case-sensitive, and once it is present no substring match on user IDs is
  // tried.
  if (wanted.starts_with("0x")) {
    if (!key_id_matches(key.key_id, wanted.substr(2))) return std::nullopt;
    // A key with no user IDs still matches by ID and yields an empty RingUserId.
    return key.user_ids.empty() ? RingUserId{} : key.user_ids.front();
  }
  for (const RingUserId& id : key.user_ids)
    if (base::contains_ignoring_case(id.text, wanted)) return id;
  return std::nullopt;
}

}  // namespace

FoundKey find_key(std::string_view ring, std::string_view user_id) {
  FoundKey result;
  std::optional<RingKey> entry;  // the usable key being read
  int previous_tag = 0;
  // Records the entry in result and returns true only when match selects one of its user IDs.
  auto finish_entry = [&]() {
    if (!entry) return false;
    std::optional<RingUserId> chosen = match(*entry, user_id);
    if (!chosen) return false;
    result = {FindStatus::kFound, *entry, *chosen};
    return true;
  };
  std::size_t pos = 0;
  while (pos < ring.size()) {
    std::optional<Packet> packet = next_packet(ring, pos);
    if (!packet) return {FindStatus::kUnreadable, {}, {}};
    switch (packet->tag) {
      case kTagPublicKey:
      case kTagSecretKey: {
        // A key packet closes the previous entry, so a match is known only at the next key or the
        // ring's end. Damage before then, even in later packets of the matching entry, gives
        // kUnreadable.
        if (finish_entry()) return result;
        entry.reset();
        // After a secret key packet there is no current entry, so its user IDs, trust and
        // signature packets are ignored.
        if (packet->tag == kTagSecretKey) break;
        RingKey key;
        KeyPacket read = read_key_packet(packet->body, key);
        if (read == KeyPacket::kDamaged) return {FindStatus::kUnreadable, {}, {}};
        if (read == KeyPacket::kUsable) entry = key;
        break;
      }
      case kTagSignature:
        // Only signatures before the first user ID count as key certificates; byte 2 of the body
        // is read as the signature class.
        if (entry && entry->user_ids.empty()) {  // a certificate on the key itself
          if (packet->body.size() < 3) return {FindStatus::kUnreadable, {}, {}};
          if (static_cast<std::uint8_t>(packet->body[2]) == kClassKeyCompromise) entry->revoked = true;
        }
        break;
      case kTagUserId:
        if (entry) entry->user_ids.push_back({std::string(packet->body), 0});
        break;
      case kTagTrust:
        if (!entry || packet->body.empty()) break;
        // previous_tag decides which packet the trust byte belongs to; a trust packet after any
        // other packet is ignored.
        if (previous_tag == kTagPublicKey) entry->trust = static_cast<std::uint8_t>(packet->body[0]);
        // A user ID packet right before, with an entry open, means user_ids holds at least that
        // one element.
        if (previous_tag == kTagUserId) entry->user_ids.back().trust = static_cast<std::uint8_t>(packet->body[0]);
        break;
      default:
        break;
    }
    previous_tag = packet->tag;
  }
  // Without a match at the end, result keeps its default status kNotFound.
  finish_entry();
  return result;
}

// E.g. a trust byte of 0x81 gives 0x81 & 3 = 1, kUntrusted.
KeyValidity validity(const RingUserId& user_id) { return static_cast<KeyValidity>(user_id.trust & 3); }

std::string key_id_hex(const KeyId& key_id) { return primitives::to_hex(key_id, primitives::HexCase::kUpper); }

}  // namespace shop
