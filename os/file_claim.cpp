/*
 * Claims files with flock on a descriptor of their own. Both entry points locate the path, open it
 * without following a final symbolic link, take an exclusive lock, and then confirm with
 * still_named that the name still leads to the locked file by device and inode.
 * create_claimed_file waits for the lock; claim_left_over_file does not, and it also checks type,
 * owner, link count and mode. release_claim closes the descriptor, which drops the lock.
 */
#include "os/file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "os/anchored_directory.h"
#include "os/file.h"

namespace os {
namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name still leads to the file behind `descriptor`.
bool still_named(int descriptor, const Location& location, struct stat& info) {
  // On success info holds the locked file's status for the caller's own checks.
  struct stat named {};
  return ::fstat(descriptor, &info) == 0 &&
         ::fstatat(location.directory(), location.name(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(info, named);
}

bool lock(int descriptor, int how) {
  while (::flock(descriptor, how) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

std::optional<FileClaim> create_claimed_file(std::string_view path, unsigned permissions) {
  const std::optional<Location> location = locate(path);
  if (!location) return std::nullopt;
  // O_EXCL makes this fail when the name exists; permissions lose any right of others.
  int descriptor = location->open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, permissions & kNoRightsForOthers);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (!lock(descriptor, LOCK_EX) || !still_named(descriptor, *location, info)) {
    ::close(descriptor);
    // A failed lock is reported as EEXIST too, as is a name that no longer leads to the file.
    errno = EEXIST;
    return std::nullopt;
  }
  return FileClaim{descriptor};
}

std::optional<FileClaim> claim_left_over_file(std::string_view path) {
  const std::optional<Location> location = locate(path);
  if (!location) return std::nullopt;
  // O_NONBLOCK keeps the open from waiting on a special file, which the type check then refuses.
  int descriptor = location->open(O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  // Without blocking, a file held by a live run fails at once. The mode must be exactly 0600, so
  // 0644 or 0700 are refused, and a second hard link is refused as well.
  if (!lock(descriptor, LOCK_EX | LOCK_NB) || !still_named(descriptor, *location, info) || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || info.st_nlink != 1 || (info.st_mode & 07777) != 0600) {
    ::close(descriptor);
    return std::nullopt;
  }
  return FileClaim{descriptor};
}

void release_claim(FileClaim claim) {
  if (claim.descriptor >= 0) ::close(claim.descriptor);
}

}  // namespace os
