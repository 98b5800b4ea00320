/*
 * Resolves every entry path from a descriptor on the working directory, taken at construction, and
 * walks it one component at a time with openat and O_NOFOLLOW, so no symbolic link is followed at
 * any step. open_directory is the shared walk behind make_directory, begin_file and
 * apply_directory_modes, and occupied makes the same walk without creating anything. begin_file
 * hands out a NewFile that wraps an os::FileReplacement opened in the final directory, and commit
 * sets the permitted mode bits before the rename. Directory modes are only queued until
 * apply_directory_modes runs, which belongs after the last file.
 */
#include "installer/unzip/target_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

namespace installer::unzip {
namespace {

// O_NOFOLLOW makes openat fail with ELOOP on a symbolic link, and O_DIRECTORY makes it fail with
// ENOTDIR on a file; result_of turns both into refused.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kNewDirectoryMode = 0755;
constexpr mode_t kNewFileMode = 0644;
// Only owner rwx and group and others r-x survive the mask: 04777 becomes 0755 and 0666 becomes
// 0644.
constexpr std::uint32_t kPermittedModeBits = 0755;

TargetResult result_of(int error) {
  return error == ELOOP || error == ENOTDIR ? TargetResult::refused : TargetResult::failed;
}

}  // namespace

NewFile::NewFile(os::FileReplacement replacement) : replacement_(std::move(replacement)) {}

bool NewFile::write(const unsigned char* bytes, std::size_t count) {
  return replacement_.write(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

bool NewFile::commit(std::uint32_t mode) {
  // fchmod runs first, on the file that is not yet renamed, so the file reaches its final name
  // already carrying its mode; a failing fchmod skips the commit.
  return fchmod(replacement_.descriptor(), mode & kPermittedModeBits) == 0 && replacement_.commit();
}

// If this open fails, root_fd_ is -1 and usable() reports false, which callers check before any
// other method.
TargetTree::TargetTree() : root_fd_(::open(".", kDirectoryFlags)) {
  // The umask can only be read by setting it, so it is set to 0 and put straight back; with umask
  // 022 the default is 0644, and with 077 it is 0600.
  mode_t mask = umask(0);
  umask(mask);
  default_file_mode_ = kNewFileMode & ~mask;
}

TargetTree::~TargetTree() {
  if (root_fd_ >= 0) ::close(root_fd_);
}

int TargetTree::open_directory(const Components& path, std::size_t depth, TargetResult& result) {
  // The walk works on a duplicate because each step closes the descriptor it came from, and
  // root_fd_ must stay open.
  int fd = dup(root_fd_);
  if (fd < 0) {
    result = TargetResult::failed;
    return -1;
  }
  for (std::size_t i = 0; i < depth; ++i) {
    const char* name = path[i].c_str();
    int next = openat(fd, name, kDirectoryFlags);
    // A missing component is created and then reopened; EEXIST covers one created in between, and
    // the reopen still refuses a link that was put there.
    if (next < 0 && errno == ENOENT && (mkdirat(fd, name, kNewDirectoryMode) == 0 || errno == EEXIST))
      next = openat(fd, name, kDirectoryFlags);
    // errno is saved before close can change it; it is only read when next is negative.
    int error = errno;
    ::close(fd);
    if (next < 0) {
      result = result_of(error);
      return -1;
    }
    fd = next;
  }
  // With depth 0 the result is a duplicate of the root, which begin_file uses for a file at the
  // top of the target.
  result = TargetResult::ok;
  return fd;
}

bool TargetTree::occupied(const Components& path) const {
  int fd = dup(root_fd_);
  if (fd < 0) return false;
  // The walk stops one component short, so the last component is only examined by fstatat and
  // never opened.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    int next = openat(fd, path[i].c_str(), kDirectoryFlags);
    int error = errno;
    ::close(fd);
    // ENOENT on the way means nothing stands at the path; any other failure, such as ELOOP or
    // ENOTDIR, counts as occupied.
    if (next < 0) return error != ENOENT;  // a link or a file stands in the way
    fd = next;
  }
  struct stat status {};
  // With AT_SYMLINK_NOFOLLOW, a link at the leaf counts as occupied even when its target is
  // missing.
  bool found = fstatat(fd, path.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  ::close(fd);
  return found;
}

TargetResult TargetTree::make_directory(const Components& path) {
  TargetResult result;
  int fd = open_directory(path, path.size(), result);
  if (fd >= 0) ::close(fd);
  return result;
}

TargetResult TargetTree::begin_file(const Components& path, bool overwrite, std::optional<NewFile>& file) {
  TargetResult result;
  // The path must be non-empty, because size() - 1 is taken as the depth of the parent directory.
  int directory = open_directory(path, path.size() - 1, result);
  if (directory < 0) return result;
  const std::string& leaf = path.back();
  struct stat status {};
  // With overwrite false, anything at the leaf, including a link, gives exists.
  if (!overwrite && fstatat(directory, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    ::close(directory);
    return TargetResult::exists;
  }
  // The file is created as 0600 and gets its real mode only in commit.
  std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(directory, leaf, 0600);
  ::close(directory);
  if (!replacement) return TargetResult::failed;
  file.emplace(NewFile(std::move(*replacement)));
  return TargetResult::ok;
}

void TargetTree::set_directory_mode(const Components& path, std::uint32_t mode) {
  directory_modes_.emplace_back(path, mode);
}

// Deepest first, so that a directory whose mode forbids a walk through it is
// not walked afterwards.
void TargetTree::apply_directory_modes() {
  // Sorting puts [a, b] before [a], so a mode of 0600 on a, which has no execute bit, is set only
  // after a/b has been reached.
  std::stable_sort(directory_modes_.begin(), directory_modes_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (auto it = directory_modes_.begin(); it != directory_modes_.end(); ++it) {
    TargetResult result;
    int fd = open_directory(it->first, it->first.size(), result);
    // A directory that can no longer be opened is skipped, and the fchmod result is not checked.
    if (fd < 0) continue;
    fchmod(fd, it->second & kPermittedModeBits);
    ::close(fd);
  }
  // The queue is cleared, so a second call does nothing.
  directory_modes_.clear();
}

}  // namespace installer::unzip
