// A directory tree as a comparable value: every entry below the root by its
// relative path, with its kind ('d' directory, 'f' regular file, 'l'
// symbolic link, '?' other), its permission bits and, for a file, its bytes
// (for a link, its target). Two extractions of one archive compare equal
// when they wrote the same names, kinds, modes and bytes.
#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct TreeEntry {
  char kind = '?';
  unsigned mode = 0;
  std::string bytes;
  bool operator==(const TreeEntry&) const = default;
};

using FileTree = std::map<std::string, TreeEntry>;

FileTree snapshot_tree(const std::string& root);

// Shows kind, mode and size, so that a failed comparison stays readable.
void PrintTo(const TreeEntry& entry, std::ostream* out);

// The names in `directory` (not below it), sorted.
std::vector<std::string> sorted_entries(const std::string& directory);

// The permission bits of `path` itself (a symbolic link is not followed), 0
// when there is nothing there.
unsigned permission_bits(const std::string& path);
