// Fuzz target: the arithmetic of a template field, over a few numeric
// variables of which one holds no number.
#include <cstdint>
#include <string_view>

#include "fuzz/harness.h"
#include "shop/template/expression.h"
#include "shop/template/var_list.h"

namespace shop {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  static const VarList variables = [] {
    VarList list;
    var_add(list, "&price", "12.50");
    var_add(list, "&qty", "3");
    var_add(list, "&unitprice", "-0.25e3");
    var_add(list, "&name", "Bob");
    var_add(list, "&empty", "");
    return list;
  }();
  run_once([&] { eval_expr(std::string_view(reinterpret_cast<const char*>(data), size), variables); });
  return 0;
}

}  // namespace shop
