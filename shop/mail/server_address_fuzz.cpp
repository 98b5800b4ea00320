// Fuzz target: the mail server as a MAIL request names it. A parsed address
// has a host and a port from 1 to 65535.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/harness.h"
#include "shop/mail/server_address.h"

namespace shop {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  run_once([&] {
    auto address = parse_server_address(std::string_view(reinterpret_cast<const char*>(data), size), 25);
    if (address && (address->host.empty() || address->port == 0)) std::abort();
  });
  return 0;
}

}  // namespace shop
