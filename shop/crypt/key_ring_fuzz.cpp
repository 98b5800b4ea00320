// Fuzz target: a public key ring ("pubring.pgp"), searched by a user ID and
// by a key ID. The first input byte picks the user ID; the rest is the ring.
#include <cstdint>
#include <string_view>

#include "fuzz/harness.h"
#include "shop/crypt/key_ring.h"

namespace shop {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  if (size == 0) return 0;
  static constexpr std::string_view kUserIds[] = {"orders", "0x0123456789ABCDEF", "0x", "", "Shop Orders <o@x>"};
  const std::string_view user_id = kUserIds[data[0] % std::size(kUserIds)];
  const std::string_view ring(reinterpret_cast<const char*>(data + 1), size - 1);
  run_once([&] {
    FoundKey found = find_key(ring, user_id);
    if (found.status == FindStatus::kFound) {
      validity(found.user_id);
      key_id_hex(found.key.key_id);
    }
  });
  return 0;
}

}  // namespace shop
