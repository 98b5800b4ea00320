#include "shop/crypt/seed_file.h"

#include <cstdio>

#include "os/file.h"
#include "os/file_lock.h"
#include "os/random.h"
#include "primitives/wipe.h"

namespace shop {

bool stir_seed_file(RandomPool& pool, std::string_view path) {
  bool writable = true;
  std::FILE* file = os::open_file(path, "r+b");
  if (!file) {
    writable = false;
    file = os::open_file(path, "rb");
  }
  if (!file) return false;
  os::lock_file(file);  // a file system without locks still gets its seed used

  unsigned char seed[kSeedFileBytes];
  std::size_t got = std::fread(seed, 1, sizeof seed, file);
  if (got < kSeedMinBytes) {
    primitives::wipe(seed, sizeof seed);
    std::fclose(file);
    return false;
  }
  pool_stir(pool, seed, got);
  unsigned char system[32];
  if (os::system_random(system, sizeof system)) pool_stir(pool, system, sizeof system);
  primitives::wipe(system, sizeof system);

  if (writable) {
    pool_read(pool, seed, sizeof seed);
    std::rewind(file);
    if (std::fwrite(seed, 1, sizeof seed, file) == sizeof seed) os::resize_file(file, sizeof seed);
    // Re-key, so that what the file now shows is not the key stream that
    // follows.
    pool_stir(pool, "seed file written", 17);
  }
  primitives::wipe(seed, sizeof seed);
  std::fclose(file);
  return true;
}

}  // namespace shop
