// Replacing a file whole at a path the installer trusts, so that a reader
// sees either the old bytes or the new ones and a failure leaves the old file
// as it was.
//
// `FileReplacement::begin` opens the target's directory through a walk that
// refuses every component another account than root could change
// (trusted_path.h), and replaces the file through that descriptor, as
// os/file_replacement.h does: a new file under a hidden name of its own in
// that directory, synced, renamed over the target (a link of that name is
// replaced, never followed; a program running from the target keeps running
// from the old bytes), the directory synced. The new file gets `mode`, or,
// when none is given, the permission bits, the access ACL and (where
// allowed) the owner of the existing regular file (0644 and no ACL if there
// is none). Any failure, and an object dropped without `commit`, removes the
// new file and leaves the target untouched. Paths are in the program's
// notation (os/path.h).
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_replacement.h"

namespace installer::port {

class FileReplacement {
 public:
  static std::optional<FileReplacement> begin(std::string_view target, std::optional<unsigned> mode = std::nullopt);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  ~FileReplacement();

  // Where the new bytes go; binary, nothing translated.
  std::FILE* stream() const { return stream_; }
  const std::string& temporary_path() const { return temporary_path_; }
  bool commit();

 private:
  FileReplacement(std::FILE* stream, os::FileReplacement replacement, std::string temporary_path);

  std::FILE* stream_;
  std::optional<os::FileReplacement> replacement_;  // none once committed or failed
  std::string temporary_path_;
};

// Copies `source` over `target` by a FileReplacement with `mode`. The source
// is opened as trusted_path.h's `open_in_trusted_directory` opens it and must
// be a regular file. False when it cannot be read or the replacement fails.
bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode);

}  // namespace installer::port
