// The random seed file "randseed.bin" of the database directory.
//
// `stir_seed_file` locks the file against other runs, reads up to 408 bytes
// of it, stirs them and 32 bytes of the operating system's random source into
// the pool, and rewrites the file with 408 new bytes drawn from the pool
// before it lets the lock go, so two runs never start from the same seed. It
// returns false, and changes nothing, when fewer than 24 bytes can be read.
// A file that can be read but not written is used and left as it is.
#pragma once
#include <cstddef>
#include <string_view>

#include "shop/crypt/random_pool.h"

namespace shop {

constexpr std::size_t kSeedFileBytes = 408;
constexpr std::size_t kSeedMinBytes = 24;

bool stir_seed_file(RandomPool& pool, std::string_view path);

}  // namespace shop
