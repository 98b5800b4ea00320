/*
 * Walks a directory's entries and rewrites each regular file's ACL with private_acl, taking the
 * account's bits from granted_rights on the file's current ACL. Skipped entries count as success,
 * and the first file that fails stops the walk.
 */
#include "installer/setup/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <acl/libacl.h>
#include <memory>
#include <string>

#include "installer/port/file_descriptor.h"
#include "installer/setup/access_check.h"
#include "installer/setup/acl_handle.h"

namespace installer::setup {
namespace {

using installer::port::FileDescriptor;

struct DirectoryClose {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

bool make_private_file(int directory_fd, const char* name, const Account& account) {
  struct stat status {};
  // A vanished or non-regular entry is left alone and does not stop the walk.
  if (::fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return true;
  // O_NONBLOCK keeps the open from waiting if the name now names a FIFO. The second fstat then
  // judges the object actually opened.
  FileDescriptor file(::openat(directory_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) return true;

  AclHandle current(acl_get_fd(file.get()));
  if (!current) return false;
  acl_entry_t owner_entry = find_entry(current.get(), ACL_USER_OBJ);
  unsigned owner_bits = owner_entry ? entry_permissions(owner_entry) : 0;
  // Read is always granted, and write only if the account had it: rw- before gives rw-, r-- before
  // gives r--.
  unsigned user_bits = ACL_READ | (granted_rights(status, current.get(), account) & ACL_WRITE);
  AclHandle wanted = private_acl(status.st_uid, owner_bits, account.uid, user_bits);
  return wanted && acl_set_fd(file.get(), wanted.get()) == 0;
}

}  // namespace

bool make_private_files(int directory_fd, const Account& account) {
  // fdopendir takes over its descriptor, so the listing gets a separate descriptor opened on "."
  // and directory_fd stays open for the per-file calls.
  int listing_fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return false;
  std::unique_ptr<DIR, DirectoryClose> listing(::fdopendir(listing_fd));
  if (!listing) {
    ::close(listing_fd);
    return false;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!make_private_file(directory_fd, name.c_str(), account)) return false;
  }
  return true;
}

}  // namespace installer::setup
