// Writing entries under the target directory (the working directory of the
// call) without ever leaving it.
//
// Every path is walked from the target one component at a time with
// O_NOFOLLOW: a symbolic link or a file met where a directory belongs is
// refused (`refused`), a missing directory is created (mode 0755 less the
// umask). Modes given to `commit` and `set_directory_mode` lose 07022: no
// group or others write, no set-user-id, set-group-id or sticky bit. A file
// is written as os/file_replacement.h replaces one: under a hidden name of
// its own in its final directory, synced and renamed over its final name only
// when `commit` is called, so a failed entry never damages the file that was
// there, a running program can be replaced, and a power cut after `commit`
// keeps the new file.
// Directory modes are recorded by `set_directory_mode` and applied by
// `apply_directory_modes` at the end, so a read-only directory entry does not
// stop the files that follow it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/file_replacement.h"

namespace installer::unzip {

using Components = std::vector<std::string>;

enum class TargetResult { ok, refused, failed, exists };

class TargetTree;

class NewFile {
 public:
  NewFile(NewFile&& other) noexcept = default;
  NewFile& operator=(NewFile&&) = delete;
  // Dropped uncommitted, the hidden file goes.

  bool write(const unsigned char* bytes, std::size_t count);  // false: the disk refused
  // Gives the file `mode` (its permission bits) and renames it into place.
  bool commit(std::uint32_t mode);

 private:
  friend class TargetTree;
  explicit NewFile(os::FileReplacement replacement);
  os::FileReplacement replacement_;
};

class TargetTree {
 public:
  TargetTree();
  ~TargetTree();
  TargetTree(const TargetTree&) = delete;
  TargetTree& operator=(const TargetTree&) = delete;

  bool usable() const { return root_fd_ >= 0; }
  // 0644 less the process's umask: the mode of a file the archive gives none.
  std::uint32_t default_file_mode() const { return default_file_mode_; }
  // True when something stands at `path`, or on the way to it where a
  // directory that may be walked into belongs (a link, a file); nothing is
  // followed or created.
  bool occupied(const Components& path) const;
  TargetResult make_directory(const Components& path);
  // `exists` when the file is there and `overwrite` is false.
  TargetResult begin_file(const Components& path, bool overwrite, std::optional<NewFile>& file);
  void set_directory_mode(const Components& path, std::uint32_t mode);
  void apply_directory_modes();

 private:
  // Opens the directory that the first `depth` components name, creating
  // what is missing; the descriptor or -1 with `result` set.
  int open_directory(const Components& path, std::size_t depth, TargetResult& result);
  int root_fd_;
  std::uint32_t default_file_mode_;
  std::vector<std::pair<Components, std::uint32_t>> directory_modes_;
};

}  // namespace installer::unzip
