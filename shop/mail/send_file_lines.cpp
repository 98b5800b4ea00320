#include "shop/mail/send_file_lines.h"

#include <cstdio>
#include <optional>

#include "shop/common/line_readers.h"
#include "os/file.h"

void send_file_lines(const std::string& path, LineSink& sink) {
  std::FILE* file = os::open_file(path, "r");
  if (!file) {
    std::printf("Could not open file '%s'\n", path.c_str());
    return;
  }
  do {
    // A line that reads as the end mark is text like any other here.
    std::optional<std::string> line = read_long_line(file);
    sink.put_line(line ? *line : kEndMark);
  } while (!std::feof(file) && !std::ferror(file));
  std::fclose(file);
}
