// Fuzz target: the payment client's "merchant_conf".
#include <cstdint>

#include "fuzz/harness.h"
#include "shop/payment/mck_config.h"

namespace shop {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  std::FILE* file = memory_stream(data, size);
  run_once([&] {
    MckConfig config;
    mck_parse_config(file, config, "usd");
  });
  std::fclose(file);
  return 0;
}

}  // namespace shop
