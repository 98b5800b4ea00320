/*
 * Replaces a directory's access and default ACLs with one built by private_acl, giving full rights
 * to the owner and to uid.
 */
#include "installer/setup/private_directory.h"

#include <sys/stat.h>

#include <acl/libacl.h>
#include <string>

#include "installer/setup/acl_handle.h"

namespace installer::setup {

bool make_private_directory(int directory_fd, uid_t uid) {
  struct stat status {};
  if (::fstat(directory_fd, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  // acl_set_fd sets only the access ACL, so the default ACL is written through this path to the
  // same directory.
  const std::string self = "/proc/self/fd/" + std::to_string(directory_fd);

  constexpr unsigned kAll = ACL_READ | ACL_WRITE | ACL_EXECUTE;
  AclHandle wanted = private_acl(status.st_uid, kAll, uid, kAll);
  AclHandle old_default(acl_get_file(self.c_str(), ACL_TYPE_DEFAULT));
  // old_default is read before any write so that a failed access write can restore it.
  if (!wanted || !old_default) return false;

  if (acl_set_file(self.c_str(), ACL_TYPE_DEFAULT, wanted.get()) != 0) return false;
  if (acl_set_fd(directory_fd, wanted.get()) == 0) return true;
  if (acl_entries(old_default.get()) > 0)
    acl_set_file(self.c_str(), ACL_TYPE_DEFAULT, old_default.get());
  else
    acl_delete_def_file(self.c_str());
  return false;
}

}  // namespace installer::setup
