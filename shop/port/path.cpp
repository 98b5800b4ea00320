#include "shop/port/path.h"

#include <algorithm>

namespace port {

std::string host_path(std::string_view path) {
  std::string host(path);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

}  // namespace port
