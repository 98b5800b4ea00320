/*
 * Copies a file's bytes and its rights between open descriptors. The bytes go in 64 KiB reads,
 * each written out whole by os::write_all, with EINTR retried. The rights cover the owner (only
 * when running as root), the permission bits and the POSIX access ACL stored as an extended
 * attribute.
 */
#include "installer/port/file_copy.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "os/write_all.h"

namespace installer::port {
namespace {

constexpr const char* kAccessAclAttribute = "system.posix_acl_access";

}  // namespace

bool copy_bytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(from, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    if (!os::write_all(to, std::string_view(buffer, static_cast<std::size_t>(count)))) return false;
  }
}

bool copy_rights(int from, int to) {
  struct stat status {};
  if (::fstat(from, &status) != 0) return false;
  // Only root may hand a file to another owner, so for other users the owner stays as created.
  if (::geteuid() == 0 && ::fchown(to, status.st_uid, status.st_gid) != 0) return false;
  // The mask keeps the setuid, setgid and sticky bits with the permissions and drops the file-type
  // bits.
  if (::fchmod(to, status.st_mode & 07777) != 0) return false;
  char acl[4096];
  ssize_t size = ::fgetxattr(from, kAccessAclAttribute, acl, sizeof acl);
  if (size >= 0) return ::fsetxattr(to, kAccessAclAttribute, acl, static_cast<std::size_t>(size), 0) == 0;
  // ENODATA means `from` has no ACL, so any ACL on `to` is removed, and one that is already absent
  // also counts as success.
  if (errno == ENODATA) return ::fremovexattr(to, kAccessAclAttribute) == 0 || errno == ENODATA;
  // A file system without ACL support leaves only the mode bits to copy, which counts as success.
  return errno == ENOTSUP;
}

}  // namespace installer::port
