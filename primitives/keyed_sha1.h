// The keyed SHA-1 of the payment protocol: the HMAC construction, but with
// pad blocks of 80 bytes instead of 64. The key (at most 80 bytes) is XORed
// into an inner pad of 0x36 bytes and an outer pad of 0x5c bytes;
// result = SHA-1(outer pad || SHA-1(inner pad || message)).
// Returns 0, or -12 (and leaves `out` alone) for a key longer than 80 bytes.
#pragma once
#include "primitives/sha1.h"

namespace primitives {

constexpr std::size_t kKeyedSha1PadBytes = 80;
constexpr int kKeyTooLong = -12;

int keyed_sha1(ByteView key, ByteView message, Sha1Digest& out);

}  // namespace primitives
