/*
 * Opens directories and files by descriptor so that name resolution cannot leave a given
 * directory. open_beneath asks the kernel through openat2 and hands over to open_walking_beneath
 * when the call is missing; the walk opens one component at a time from the descriptor of the one
 * before. open_directory_within resolves both paths with canonical_path, checks containment with
 * below, then opens the remainder beneath a descriptor of the resolved root.
 */
#include "os/directory.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "os/path.h"

namespace os {
namespace {

// The part of `path` below `root` (both resolved): empty for the root
// itself, nothing for a path elsewhere.
std::optional<std::string> below(const std::string& root, const std::string& path) {
  if (path == root) return std::string();
  // The added slash keeps a sibling out: root /a/b with path /a/bc gives nothing, while /a/b/c
  // gives c; a root of / is kept as it is.
  const std::string prefix = root.ends_with('/') ? root : root + "/";
  if (!path.starts_with(prefix)) return std::nullopt;
  return path.substr(prefix.size());
}

}  // namespace

int open_directory(const std::string& host_path) { return ::open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

int open_beneath(int directory, const std::string& relative, int flags, unsigned permissions) {
  struct open_how how {};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  // openat2 rejects a nonzero mode unless the file may be created, so the mode is passed only with
  // O_CREAT or O_TMPFILE.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? permissions : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* name = relative.empty() ? "." : relative.c_str();
  for (;;) {
    const long fd = ::syscall(SYS_openat2, directory, name, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EINTR || errno == EAGAIN) continue;
    // ENOSYS means the kernel lacks openat2, so the component walk takes over with the same
    // arguments.
    if (errno == ENOSYS) return open_walking_beneath(directory, relative, flags, permissions);
    return -1;
  }
}

int open_walking_beneath(int directory, const std::string& relative, int flags, unsigned permissions) {
  if (relative.starts_with('/')) {
    errno = EXDEV;
    return -1;
  }
  // Working on a duplicate lets each step close the descriptor it leaves without closing the
  // caller's; if the duplicate fails the loop never runs and the result is -1.
  int here = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  std::string_view rest = relative;
  while (here >= 0) {
    while (rest.starts_with('/')) rest.remove_prefix(1);
    const std::size_t slash = rest.find('/');
    const std::string component(rest.substr(0, slash));
    // Slashes on both sides are dropped, so "sub//file" walks sub then file, and "sub/" makes sub
    // the last component.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    while (rest.starts_with('/')) rest.remove_prefix(1);
    const bool last = rest.empty();
    int next;
    // ".." is refused even where it would stay inside.
    if (component == "..") {
      errno = EXDEV;
      next = -1;
    } else if (last) {
      next = ::openat(here, component.empty() ? "." : component.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, permissions);
    } else {
      next = ::openat(here, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // errno is kept across close so the caller sees why the open failed.
    const int saved = errno;
    ::close(here);
    errno = saved;
    if (last || next < 0) return next;
    here = next;
  }
  return -1;
}

int open_directory_within(const std::string& root, const std::string& path) {
  const std::optional<std::string> resolved_root = canonical_path(root);
  const std::optional<std::string> resolved_path = canonical_path(path);
  if (!resolved_root || !resolved_path) return -1;
  const std::optional<std::string> relative = below(*resolved_root, *resolved_path);
  if (!relative) {
    errno = EACCES;
    return -1;
  }
  const int root_descriptor = open_directory(*resolved_root);
  if (root_descriptor < 0) return -1;
  // The walk follows the already resolved way, and a link put in it afterwards still cannot lead
  // outside the root.
  const int descriptor = open_beneath(root_descriptor, *relative, O_PATH | O_DIRECTORY);
  const int saved = errno;
  ::close(root_descriptor);
  errno = saved;
  return descriptor;
}

}  // namespace os
