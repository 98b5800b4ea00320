/*
 * Computes MD5 digests. Md5 carries the four chaining words, the running byte count and a 64-byte
 * buffer. md5_update copies input into the buffer and runs transform on each full block. md5_final
 * feeds the padding and bit length through md5_update itself, reads the digest out little-endian
 * and resets the context; md5 chains the two for one buffer.
 */
#include "primitives/md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace primitives {

namespace {

// Left-rotation amount for each of the 64 steps; all are between 4 and 23, so rotate_left never
// shifts by 32.
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

// T[i] = floor(2^32 * |sin(i + 1)|), as the standard lists it; kept as
// constants so that the program needs no mathematics library at start-up.
constexpr std::uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

std::uint32_t rotate_left(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  // Words are read little-endian, so bytes 01 02 03 04 give 0x04030201; the top byte is widened
  // first so the shift by 24 stays unsigned.
  for (int i = 0; i < 16; ++i)
    x[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
           (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
  const std::uint32_t* t = kSineTable;
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int k;
    // Each group of 16 steps has its own mixing function and its own order of message words; e.g.
    // at step 17, k = (5 * 17 + 1) % 16 = 6.
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        k = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        k = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        k = (7 * i) % 16;
        break;
    }
    // The registers move one place each step, and the new b combines the old a with f, a message
    // word and the table constant.
    std::uint32_t next = b + rotate_left(a + f + x[k] + t[i], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Adding this block's result to the incoming state carries it into the next block.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void md5_update(Md5& ctx, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The bytes already waiting in the buffer come from the count taken before this call adds
  // `size`.
  std::size_t used = ctx.byte_count % 64;
  ctx.byte_count += size;
  while (size > 0) {
    // Fills the buffer only up to the block boundary; e.g. with 60 bytes waiting and 10 given, 4
    // complete a block and 6 start the next.
    std::size_t take = std::min(size, 64 - used);
    std::memcpy(ctx.block + used, bytes, take);
    used += take;
    bytes += take;
    size -= take;
    if (used == 64) {
      transform(ctx.state, ctx.block);
      used = 0;
    }
  }
}

Md5Digest md5_final(Md5& ctx) {
  // The length is captured first because md5_update below also raises byte_count.
  std::uint64_t bit_count = ctx.byte_count * 8;
  std::uint8_t padding[72] = {0x80};
  std::size_t used = ctx.byte_count % 64;
  // The 0x80 byte, the zeros and the 8-byte length must end on a block boundary. With 0 bytes
  // waiting, pad is 56 and one 64-byte block results; with 56 waiting, pad is 64 and the message
  // spills into a second block (56 + 72 = 128).
  std::size_t pad = used < 56 ? 56 - used : 120 - used;
  // The bit length is stored low byte first.
  for (int i = 0; i < 8; ++i) padding[pad + i] = static_cast<std::uint8_t>(bit_count >> (8 * i));
  md5_update(ctx, padding, pad + 8);
  Md5Digest digest;
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(ctx.state[i / 4] >> (8 * (i % 4)));
  // Resetting clears the buffer and count, so the same object can start a new message.
  ctx = Md5{};
  return digest;
}

Md5Digest md5(std::string_view data) {
  Md5 state;
  md5_update(state, data.data(), data.size());
  return md5_final(state);
}

}  // namespace primitives
