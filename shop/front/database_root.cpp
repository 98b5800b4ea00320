#include "shop/front/database_root.h"

#include <cstdio>

#include "shop/port/anchored_directory.h"
#include "shop/port/directory.h"
#include "shop/port/path.h"
#include "shop/port/process.h"

std::optional<std::string> database_root() { return port::env_var("TRADEWELL_DATABASE_ROOT"); }

bool anchor_database_dir(const std::string& database_dir, const std::optional<std::string>& root) {
  const std::optional<std::string> host_dir = port::host_path(database_dir);
  if (!root) {
    port::anchor_directory(database_dir, host_dir ? port::open_directory(*host_dir) : -1, port::Reach::kFollowLinks);
    return true;
  }
  const std::optional<std::string> host_root = port::host_path(*root);
  const int descriptor = host_dir && host_root && !root->empty() ? port::open_directory_within(*host_root, *host_dir) : -1;
  if (descriptor < 0) return false;
  port::anchor_directory(database_dir, descriptor, port::Reach::kBeneath);
  return true;
}

void refuse_unwritable_directory(const std::string& database_dir) {
  std::printf("Could not write to directory '%s'. Might be it is not exists. Please check permissions.\n",
              database_dir.c_str());
  port::end_process(-1);
}
