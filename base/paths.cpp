/*
 * Joins a directory and a file name in the program's backslash notation, and tests whether the
 * joined path opens in a given mode.
 */
#include "base/paths.h"

#include <algorithm>
#include <cstdio>

#include "os/file.h"

namespace base {

std::string join_path(std::string_view directory, std::string_view file_name) {
  std::string joined;
  joined.reserve(directory.size() + file_name.size());
  joined.append(directory).append(file_name);
  std::replace(joined.begin(), joined.end(), '/', '\\');
  return joined;
}

int can_open(std::string_view directory, std::string_view file_name, const char* mode) {
  std::FILE* file = os::open_file(join_path(directory, file_name), mode);
  if (!file) return 0;
  std::fclose(file);
  return 1;
}

}  // namespace base
