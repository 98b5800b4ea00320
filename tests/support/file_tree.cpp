#include "tests/support/file_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>

#include "tests/support/scratch_dir.h"

// Walks root recursively and keys each entry by its path relative to root. lstat keeps links
// unfollowed: a link is recorded with its target as bytes, a file with its content, a directory
// with none.
FileTree snapshot_tree(const std::string& root) {
  FileTree tree;
  std::error_code error;
  // The error_code form does not throw; an unreadable root gives an empty tree, and the walk stops
  // at the first error.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string path = it->path().string();
    struct stat status {};
    // An entry that vanished between listing and lstat is skipped.
    if (lstat(path.c_str(), &status) != 0) continue;
    TreeEntry entry;
    // 07777 keeps the setuid, setgid and sticky bits along with rwx.
    entry.mode = status.st_mode & 07777;
    if (S_ISDIR(status.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISREG(status.st_mode)) {
      entry.kind = 'f';
      entry.bytes = read_file(path);
    } else if (S_ISLNK(status.st_mode)) {
      entry.kind = 'l';
      entry.bytes = std::filesystem::read_symlink(it->path(), error).string();
    }
    // With root "/tmp/x", "/tmp/x/a/b" is stored as "a/b".
    tree[it->path().lexically_relative(root).string()] = entry;
  }
  return tree;
}

void PrintTo(const TreeEntry& entry, std::ostream* out) {
  *out << entry.kind << " " << std::oct << std::setw(4) << std::setfill('0') << entry.mode << std::dec << " "
       << entry.bytes.size() << " bytes";
}

std::vector<std::string> sorted_entries(const std::string& directory) {
  std::vector<std::string> names;
  // This form throws when the directory cannot be listed.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned permission_bits(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
