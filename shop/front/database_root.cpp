/*
 * Reads the optional root from TRADEWELL_DATABASE_ROOT and anchors the database directory. Without
 * a root, links are followed and the answer is always true; with a root, the directory is opened
 * beneath it and refused when that fails.
 */
#include "shop/front/database_root.h"

#include "base/fatal.h"
#include "os/anchored_directory.h"
#include "os/directory.h"
#include "os/path.h"
#include "os/process.h"

namespace shop {

std::optional<std::string> database_root() { return os::env_var("TRADEWELL_DATABASE_ROOT"); }

bool anchor_database_dir(const std::string& database_dir, const std::optional<std::string>& root) {
  const std::optional<std::string> host_dir = os::host_path(database_dir);
  if (!root) {
    os::anchor_directory(database_dir, host_dir ? os::open_directory(*host_dir) : -1, os::Reach::kFollowLinks);
    return true;
  }
  const std::optional<std::string> host_root = os::host_path(*root);
  // An empty root, or a path with no host form, gives -1, so the directory is refused.
  const int descriptor =
      host_dir && host_root && !root->empty() ? os::open_directory_within(*host_root, *host_dir) : -1;
  if (descriptor < 0) return false;
  os::anchor_directory(database_dir, descriptor, os::Reach::kBeneath);
  return true;
}

void refuse_unwritable_directory(const std::string& database_dir) {
  base::end_run(
      "Could not write to directory '" + database_dir + "'. Might be it is not exists. Please check permissions.", -1);
}

}  // namespace shop
