/*
 * Keeps a random pool whose MD5 digest absorbs every stir, and draws output from an IDEA-based
 * generator keyed from that digest. A stir only marks the pool unkeyed; the next `pool_read`
 * rebuilds the key and state. `next_block` then supplies 8 bytes at a time, with `block_used`
 * counting how many of the current block are taken. After a stir, bytes left in an old block are
 * discarded.
 */
#include "shop/crypt/random_pool.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "primitives/wipe.h"

namespace shop {

namespace {

// The key comes from the digest itself, and the state comes from the digest hashed with "state",
// so the two differ. Setting `block_used` to 8 forces a fresh block on the next read.
void key_generator(RandomPool& pool) {
  pool.key = primitives::idea_expand_key(pool.digest.data());
  primitives::Md5 ctx;
  primitives::md5_update(ctx, pool.digest.data(), pool.digest.size());
  primitives::md5_update(ctx, "state", 5);
  primitives::Md5Digest state = primitives::md5_final(ctx);
  std::memcpy(pool.state, state.data(), sizeof pool.state);
  primitives::wipe(state.data(), state.size());
  pool.block_used = 8;
  pool.keyed = true;
}

void next_block(RandomPool& pool) {
  std::uint8_t t[8];
  ++pool.blocks;
  // T is the block counter, little-endian and incremented first, so the first block after keying
  // uses T = 1.
  for (int i = 0; i < 8; ++i) t[i] = static_cast<std::uint8_t>(pool.blocks >> (8 * i));
  primitives::idea_encrypt(pool.key, t);
  for (int i = 0; i < 8; ++i) pool.block[i] = t[i] ^ pool.state[i];
  primitives::idea_encrypt(pool.key, pool.block);
  // The new state is E(R xor E(T)), with `t` already holding E(T).
  for (int i = 0; i < 8; ++i) pool.state[i] = pool.block[i] ^ t[i];
  primitives::idea_encrypt(pool.key, pool.state);
  primitives::wipe(t, sizeof t);
  pool.block_used = 0;
}

}  // namespace

void pool_stir(RandomPool& pool, const void* data, std::size_t size) {
  primitives::Md5 ctx;
  primitives::md5_update(ctx, pool.digest.data(), pool.digest.size());
  primitives::md5_update(ctx, data, size);
  pool.digest = primitives::md5_final(ctx);
  pool.keyed = false;
}

void pool_stir_clock(RandomPool& pool) {
  struct {
    std::clock_t processor;
    std::int64_t high_resolution;
    std::time_t calendar;
  } now{std::clock(), std::chrono::high_resolution_clock::now().time_since_epoch().count(), std::time(nullptr)};
  pool_stir(pool, &now, sizeof now);
}

// Keying is lazy, so any number of stirs before a read costs a single key setup.
void pool_read(RandomPool& pool, void* out, std::size_t size) {
  if (!pool.keyed) key_generator(pool);
  auto* bytes = static_cast<std::uint8_t*>(out);
  for (std::size_t i = 0; i < size; ++i) {
    if (pool.block_used == 8) next_block(pool);
    bytes[i] = pool.block[pool.block_used++];
  }
}

void pool_clear(RandomPool& pool) {
  // Assigning the defaults after wiping restores `block_used` to 8 and `keyed` to false, so the
  // pool is usable again from scratch.
  primitives::wipe(&pool, sizeof pool);
  pool = RandomPool{};
}

}  // namespace shop
