// Replacing a file whole, so that a reader sees either the old bytes or the
// new ones, and neither a failure nor a power cut leaves a part.
//
// `FileReplacement::begin` creates the new file beside the target `name` in
// the directory that the descriptor `directory` holds (the replacement works
// through a copy of that descriptor from then on, never by a path again),
// under a hidden name of its own: "." + `name` (its first 200 bytes) + "." +
// six random letters or digits, created exclusively and never through a
// link, so that two runs never share it and the rename stays on one volume.
// The new file gets exactly the permission bits `mode`, whatever the umask.
// `commit` syncs the new file, renames it over the target and syncs the
// directory: a link of that name is replaced, never followed, and a program
// running from the target keeps running from the old bytes. It is false when
// any step failed; when only the directory's sync failed, the target holds
// the new bytes but may lose them in a power cut. A failure before the
// rename, and an object dropped without `commit`, removes the new file and
// leaves the target untouched.
//
// `put_in_place` is `commit` for a new file that another layer wrote under a
// name of the caller's choosing (a table made by name): it syncs
// `temporary`, renames it over `target` (both names in `directory`) and
// syncs the directory, and removes `temporary` when that fails before the
// rename. Its second form takes the directory as a path in the program's
// notation (os/path.h; "" is the working directory), reached as
// anchored_directory.h reaches it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace os {

class FileReplacement {
 public:
  static std::optional<FileReplacement> begin(int directory, std::string_view name, unsigned mode);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // The new file, open for reading and writing; -1 once committed.
  int descriptor() const { return file_; }
  const std::string& temporary_name() const { return temporary_name_; }
  bool write(std::string_view bytes);
  bool commit();

 private:
  FileReplacement(int directory, int file, std::string temporary_name, std::string target_name);
  void discard();

  int directory_;
  int file_;
  std::string temporary_name_;
  std::string target_name_;
};

bool put_in_place(int directory, const std::string& temporary, const std::string& target);
bool put_in_place(std::string_view directory, const std::string& temporary, const std::string& target);

}  // namespace os
