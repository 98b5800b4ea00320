// The server's roots as the steps look them up: by URL (the first root with
// that URL, or none), and as the collision checks of new roots take them.
#pragma once
#include <string>
#include <vector>

#include "installer/engine/urls.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

inline const Root* find_root(const std::vector<Root>& roots, const std::string& url) {
  for (const Root& root : roots)
    if (root.url == url) return &root;
  return nullptr;
}

inline std::vector<ServerRoot> server_roots(const std::vector<Root>& roots) {
  std::vector<ServerRoot> listed;
  for (const Root& root : roots) listed.push_back({root.url, root.directory});
  return listed;
}

}  // namespace installer::engine
