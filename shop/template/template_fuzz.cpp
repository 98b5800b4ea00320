// Fuzz target: a MAIL request's template and its variables. The input is
// "name=value" lines up to the first empty line, the template after it.
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz/harness.h"
#include "shop/template/line_sink.h"
#include "shop/template/render.h"
#include "shop/template/var_list.h"

namespace shop {

namespace {

class DiscardingSink : public LineSink {
 public:
  void put_line(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  std::FILE* source = memory_stream(data, size);
  run_once([&] {
    VarList variables;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, source)) {
      std::string line = buffer;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.empty()) break;
      std::size_t equals = line.find('=');
      var_add(variables, line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    DiscardingSink sink;
    render_template(source, sink, variables, std::numeric_limits<std::size_t>::max());
  });
  std::fclose(source);
  return 0;
}

}  // namespace shop
