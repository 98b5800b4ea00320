/*
 * Resolves the path with realpath into a PATH_MAX buffer; an empty path or any realpath failure
 * yields nothing.
 */
#include "installer/port/resolved_path.h"

#include <climits>
#include <cstdlib>

namespace installer::port {

std::optional<std::string> resolved_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.empty() || !realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

}  // namespace installer::port
