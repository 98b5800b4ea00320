/*
 * host_path checks the length and turns separators into "/". canonical_path goes through it and
 * then through realpath, so an over-long path fails both with ENAMETOOLONG.
 */
#include "os/path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace os {

std::optional<std::string> host_path(std::string_view path) {
  // 511 characters pass and 512 fail.
  if (path.size() > kPathMaxChars) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  std::string host(path);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

std::optional<std::string> canonical_path(std::string_view path) {
  std::optional<std::string> host = host_path(path);
  if (!host) return std::nullopt;
  // realpath writes at most PATH_MAX bytes into this buffer.
  char resolved[PATH_MAX];
  if (!::realpath(host->c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

}  // namespace os
