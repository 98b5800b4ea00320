/*
 * Computes the keyed SHA-1 by hashing the message behind the inner pad, then that digest behind
 * the outer pad. The pads and the inner digest are cleared afterwards.
 */
#include "primitives/keyed_sha1.h"

#include "primitives/wipe.h"

namespace primitives {

namespace {

Sha1Digest hash_with_pad(ByteView key, std::uint8_t pad_byte, ByteView message) {
  std::uint8_t pad[kKeyedSha1PadBytes];
  // Pad bytes past the key's end keep the plain pad value, so an empty key gives pads of all 0x36
  // or all 0x5c.
  for (std::size_t i = 0; i < kKeyedSha1PadBytes; ++i) pad[i] = pad_byte ^ (i < key.size() ? key[i] : 0);
  Sha1 sha;
  sha1_update(sha, pad);
  sha1_update(sha, message);
  wipe(pad);
  return sha1_final(sha);
}

}  // namespace

int keyed_sha1(ByteView key, ByteView message, Sha1Digest& out) {
  // Checked before any hashing, so `out` is untouched on failure.
  if (key.size() > kKeyedSha1PadBytes) return kKeyTooLong;
  Sha1Digest inner = hash_with_pad(key, 0x36, message);
  out = hash_with_pad(key, 0x5c, inner);
  wipe(inner);
  return 0;
}

}  // namespace primitives
