// MD5 message digest (RFC 1321).
//
// Feed bytes with `md5_update` in any number of pieces; `md5_final` pads the
// message, returns the 16-byte digest and leaves the state cleared.
// `md5` digests one buffer in a single call.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace primitives {

using Md5Digest = std::array<std::uint8_t, 16>;

struct Md5 {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::uint64_t byte_count = 0;
  std::uint8_t block[64] = {};
};

void md5_update(Md5& ctx, const void* data, std::size_t size);
Md5Digest md5_final(Md5& ctx);
Md5Digest md5(std::string_view data);

}  // namespace primitives
