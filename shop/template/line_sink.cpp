/*
 * FileSink writes each line's bytes, then one "\n", to its stream.
 */
#include "shop/template/line_sink.h"

namespace shop {

void FileSink::put_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
}

}  // namespace shop
