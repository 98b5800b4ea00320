/*
 * Checks search permission on each ancestor of a resolved directory with granted_rights, stopping
 * at the first refusal.
 */
#include "installer/setup/search_access.h"

#include <sys/stat.h>

#include <acl/libacl.h>
#include <climits>
#include <cstdlib>

#include "installer/setup/access_check.h"
#include "installer/setup/acl_handle.h"

namespace installer::setup {
namespace {

bool may_search(const std::string& path, const Account& account) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  AclHandle acl(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
  return acl && (granted_rights(status, acl.get(), account) & ACL_EXECUTE);
}

}  // namespace

bool can_reach(const std::string& directory, const Account& account) {
  char resolved[PATH_MAX];
  if (::realpath(directory.c_str(), resolved) == nullptr) return false;
  // Root is answered only after realpath has succeeded, so a path that does not resolve is refused
  // even for root.
  if (account.uid == 0) return true;
  std::string path = resolved;
  for (std::string::size_type slash = path.find('/'); slash != std::string::npos && slash < path.size();
       slash = path.find('/', slash + 1)) {
    // For "/srv/shop/db" the checks cover "/", "/srv" and "/srv/shop"; the directory itself is not
    // checked.
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (!may_search(parent, account)) return false;
  }
  return true;
}

}  // namespace installer::setup
