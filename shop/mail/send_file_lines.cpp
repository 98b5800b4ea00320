#include "shop/mail/send_file_lines.h"

#include <cstdio>
#include <optional>

#include "os/file.h"
#include "shop/common/line_readers.h"

namespace shop {

std::optional<std::string> send_file_lines(const std::string& path, LineSink& sink) {
  std::FILE* file = os::open_file(path, "r");
  if (!file) return std::string("Could not open file '") + path.c_str() + "'\n";
  do {
    // A line that reads as the end mark is text like any other here.
    std::optional<std::string> line = read_long_line(file);
    sink.put_line(line ? *line : kEndMark);
  } while (!std::feof(file) && !std::ferror(file));
  std::fclose(file);
  return std::nullopt;
}

}  // namespace shop
