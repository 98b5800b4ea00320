/*
 * Implements the whole-file helpers on plain POSIX calls. Reads collect the file in 8 KiB chunks,
 * and replacement delegates to os::FileReplacement for the temporary file, writing and commit. New
 * symlinks have their directory synced so that the entry itself is on disk.
 */
#include "installer/port/config_files.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/durable.h"
#include "os/file_replacement.h"

namespace installer::port {

// Any read error other than EINTR discards the bytes read so far and gives nothing.
std::optional<std::string> read_whole_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

// For example, "a" gives ".", "/a" gives "/" and "/srv/a" gives "/srv".
std::string parent_directory(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Syncing the directory makes a newly created entry, such as a symlink, durable, beyond the data
// of the file it names.
static bool sync_directory_of(const std::string& path) {
  int fd = open(parent_directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = os::sync_descriptor(fd);
  close(fd);
  return synced;
}

bool replace_file(const std::string& path, std::string_view bytes, mode_t mode) {
  int directory = open(parent_directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return false;
  std::optional<os::FileReplacement> replacement =
      os::FileReplacement::begin(directory, path.substr(path.find_last_of('/') + 1), mode);
  close(directory);
  // The short-circuit writes only after begin succeeded and commits only after the write
  // succeeded.
  return replacement && replacement->write(bytes) && replacement->commit();
}

bool make_symlink(const std::string& target, const std::string& link) {
  struct stat existing;
  // lstat does not follow an existing link. A name that is absent goes straight to symlink(), and
  // anything there that is not a link is refused rather than removed.
  if (lstat(link.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode) || unlink(link.c_str()) != 0) return false;
  }
  return symlink(target.c_str(), link.c_str()) == 0 && sync_directory_of(link);
}

// ENOENT counts as success, because nothing of that name is left.
bool remove_path(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool is_symlink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool can_open_read_write(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::vector<std::string> glob_paths(const std::string& pattern) {
  std::vector<std::string> paths;
  glob_t found{};
  // No flags means glob sorts its results. Any non-zero return, including no match, leaves the
  // list empty.
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0)
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  // globfree is called even when glob failed, which the zero-initialized glob_t allows.
  globfree(&found);
  return paths;
}

// Two paths name the same file when both the device and the inode number match.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace installer::port
