/*
 * Implements the directory queries on stat, readdir, the mount table and /proc/self. Every path
 * from the user passes through os::host_path first, and a path it refuses gives false, an empty
 * result or nothing.
 */
#include "installer/port/directories.h"

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "os/path.h"

namespace installer::port {

std::optional<std::string> canonical_directory(std::string_view path) {
  auto resolved = os::canonical_path(path);
  // A path that resolves but names a file is refused here, so callers get only directories.
  if (!resolved || !is_directory(*resolved)) return std::nullopt;
  return resolved;
}

bool is_directory(std::string_view path) {
  const auto host = os::host_path(path);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> subdirectories(std::string_view path) {
  std::vector<std::string> names;
  const auto host = os::host_path(path);
  if (!host) return names;
  DIR* dir = ::opendir(host->c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // At the root this avoids a doubled slash, giving "/etc" rather than "//etc".
    const std::string full = (*host == "/" ? "" : *host) + "/" + name;
    // is_directory follows links, so links to directories are listed and plain files are left out.
    if (is_directory(full)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool make_directory(std::string_view path) {
  const auto host = os::host_path(path);
  return host && ::mkdir(host->c_str(), 0755) == 0;
}

std::vector<std::string> mount_points() {
  // Seeding "/" keeps it first and makes the table's own "/" entry a duplicate that gets skipped.
  std::vector<std::string> points{"/"};
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (table == nullptr) return points;
  while (const mntent* entry = ::getmntent(table)) {
    const std::string dir = entry->mnt_dir;
    if (std::find(points.begin(), points.end(), dir) == points.end()) points.push_back(dir);
  }
  ::endmntent(table);
  return points;
}

std::string program_path() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink does not add a terminator, and a result that fills the buffer may have been cut
  // short, so that case gives an empty path.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string directory_part(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // A bare name such as "installer" has no directory part and gives "".
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash));
}

bool is_within(std::string_view start, std::string_view directory) {
  if (directory == start) return true;
  // Every absolute path lies within "/".
  if (start == "/") return !directory.empty() && directory.front() == '/';
  // The character after the prefix must be '/', so "/srv/www2" fails at the '2'.
  return directory.size() > start.size() && directory.substr(0, start.size()) == start &&
         directory[start.size()] == '/';
}

}  // namespace installer::port
