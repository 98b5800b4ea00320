/*
 * Joins a directory and a relative part, adding '/' only where the directory does not already end
 * in one.
 */
#include "installer/engine/install_paths.h"

namespace installer::engine {

std::string join_install_path(std::string_view directory, std::string_view relative) {
  std::string joined(directory);
  // An empty directory still gets the slash, so ("", "cgi") gives "/cgi".
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += relative;
  return joined;
}

}  // namespace installer::engine
