// The random number generator of the encryption: a pool that gathers
// unpredictable bytes, and an ANSI X9.17-style generator keyed from it.
//
// `pool_stir` mixes bytes into the pool (each stir hashes the pool's digest
// with the new bytes, so nothing stirred in is ever lost). `pool_stir_clock`
// stirs the processor clock, the high-resolution time and the calendar time.
// `pool_read` draws bytes: the first draw after a stir keys IDEA with the
// pool's digest and sets the generator's state from it; each 8-byte block is
// then R = E(E(T) xor V), followed by V = E(R xor E(T)), where T counts the
// blocks drawn. `pool_clear` wipes the pool.
#pragma once
#include <cstddef>
#include <cstdint>

#include "primitives/idea.h"
#include "primitives/md5.h"

namespace shop {

struct RandomPool {
  primitives::Md5Digest digest{};
  bool keyed = false;
  primitives::IdeaKey key{};
  std::uint8_t state[8] = {};
  std::uint64_t blocks = 0;
  std::uint8_t block[8] = {};
  int block_used = 8;
};

void pool_stir(RandomPool& pool, const void* data, std::size_t size);
void pool_stir_clock(RandomPool& pool);
void pool_read(RandomPool& pool, void* out, std::size_t size);
void pool_clear(RandomPool& pool);

}  // namespace shop
