/*
 * Computes SHA-1. Sha1 holds the five chaining words, a 64-byte buffer with its fill level, and
 * the total length. sha1_update buffers bytes and compresses every full block. sha1_final pads
 * through sha1_update, reads the digest out big-endian and resets the context.
 */
#include "primitives/sha1.h"

namespace primitives {

namespace {

std::uint32_t rotl(std::uint32_t x, int n) { return x << n | x >> (32 - n); }

void compress(std::uint32_t state[5], const std::uint8_t block[64]) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
           std::uint32_t{block[4 * t + 2]} << 8 | block[4 * t + 3];
  // Expands the 16 block words to 80; each new word is four earlier words XORed, then rotated left
  // by one bit.
  for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f, k;
    // Steps 0-19 use selection, steps 20-39 and 60-79 use parity, and steps 40-59 use majority,
    // each group with its own constant.
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    std::uint32_t temp = rotl(a, 5) + f + e + w[t] + k;
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void sha1_update(Sha1& sha, ByteView bytes) {
  sha.total_bytes += bytes.size();
  for (std::uint8_t byte : bytes) {
    sha.block[sha.block_used++] = byte;
    if (sha.block_used == 64) {
      compress(sha.state, sha.block);
      sha.block_used = 0;
    }
  }
}

Sha1Digest sha1_final(Sha1& sha) {
  std::uint64_t bit_length = sha.total_bytes * 8;
  std::uint8_t padding[72] = {0x80};
  // Padding ends on a block boundary: with 0 bytes waiting it is 56 plus the length (64 bytes);
  // with 60 waiting it is 60, spilling into a second block (60 + 68 = 128).
  std::size_t pad_length = (sha.block_used < 56 ? 56 : 120) - sha.block_used;
  // Unlike MD5, the bit length is stored high byte first.
  for (int i = 0; i < 8; ++i) padding[pad_length + i] = static_cast<std::uint8_t>(bit_length >> (56 - 8 * i));
  sha1_update(sha, ByteView(padding, pad_length + 8));
  Sha1Digest digest;
  // Each state word gives four digest bytes, most significant first.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(sha.state[i / 4] >> (24 - 8 * (i % 4)));
  // Resetting to the initial state lets the context be reused.
  sha = Sha1{};
  return digest;
}

Sha1Digest sha1(ByteView bytes) {
  Sha1 sha;
  sha1_update(sha, bytes);
  return sha1_final(sha);
}

}  // namespace primitives
