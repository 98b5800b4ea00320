// Fuzz target: the payment server's URL-coded name/value lists. What a text
// decodes to must come back unchanged through encoding and decoding again,
// but for a zero byte: the coding carries zero as the backspace byte ("%00"
// decodes to 08, and 08 encodes as "%00"), so a raw zero comes back as 08.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "shop/payment/nv_list.h"

namespace shop {

namespace {

// The debug log stays off: the target checks the coding, not the log.
const MckLog kSilent{nullptr, 0};

std::string as_coded(std::string text) {
  std::replace(text.begin(), text.end(), '\0', '\x08');
  return text;
}

bool same_pairs(const NvList& a, const NvList& b) {
  if (a.pairs.size() != b.pairs.size()) return false;
  for (std::size_t i = 0; i < a.pairs.size(); ++i)
    if (as_coded(a.pairs[i].name) != b.pairs[i].name || as_coded(a.pairs[i].value) != b.pairs[i].value) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  run_once([&] {
    NvList decoded = nv_decode(kSilent, std::string_view(reinterpret_cast<const char*>(data), size));
    NvList again = nv_decode(kSilent, nv_encode(kSilent, decoded));
    if (!same_pairs(decoded, again)) std::abort();
  });
  return 0;
}

}  // namespace shop
