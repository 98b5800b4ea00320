/*
 * Maps a program path to a host path; paths too long are refused with ENAMETOOLONG.
 */
#include "shop/port/path.h"

#include <algorithm>
#include <cerrno>

namespace port {

std::optional<std::string> host_path(std::string_view path) {
  if (path.size() > kPathMaxChars) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  std::string host(path);
  // Only the separators change; a drive prefix such as "C:" stays as text.
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

}  // namespace port
