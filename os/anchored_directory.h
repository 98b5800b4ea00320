// The run's database directory, held by one descriptor from its check on.
//
// The program names its files by path text: the database directory as the
// request gave it, followed by a file name. `anchor_directory` hands this
// layer the descriptor of that directory, opened (and checked) once, with
// its name in the program's notation; from then on every call of this layer
// that takes a path (file.h, file_claim.h, durable.h, signal_cleanup.h)
// reaches a path that begins with that name through the descriptor, never
// by the name again: what was checked is what is used, whatever is renamed
// or relinked on the way to it meanwhile. With `Reach::kBeneath` nothing
// leads out of the directory either: no "..", no symbolic link whose target
// lies outside it (directory.h). A name anchored to no directory (-1: it
// could not be opened) lets no path below it open anything (ENOENT).
// Other paths are reached by name, as before.
//
// `locate` tells where a path is reached: a directory descriptor (the
// anchor's, one opened beneath it for a path of several components, or
// AT_FDCWD) and the name relative to it; `open_located` opens it as open(2)
// would. The name is the last component in kBeneath, so that the *at calls
// (unlinkat, renameat, fstatat) never follow a link on the way either.
//
// The anchor is process-wide on purpose, like the log names: every layer
// opens files of the database directory by the name the request gave, and
// the run fixes the directory once, before the command. `release_anchor`
// forgets it and closes the descriptor.
#pragma once
#include <fcntl.h>

#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class Reach { kFollowLinks, kBeneath };

void anchor_directory(std::string_view name, int descriptor, Reach reach);
void release_anchor();

class Location {
 public:
  Location(int directory, std::string name, bool beneath, int owned = -1)
      : directory_(directory), name_(std::move(name)), beneath_(beneath), owned_(owned) {}
  Location(Location&& other) noexcept;
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;
  ~Location();

  int directory() const { return directory_; }
  // Relative to directory(); "." for the directory itself.
  const char* name() const { return name_.c_str(); }
  int open(int flags, unsigned permissions = 0) const;

 private:
  int directory_ = AT_FDCWD;
  std::string name_;
  bool beneath_ = false;
  int owned_ = -1;  // a descriptor opened for this location, closed with it
};

// Nothing, with errno set, for a path over the limit (path.h), a ".." or an
// absolute name below a kBeneath anchor, or a way to it that cannot be
// opened.
std::optional<Location> locate(std::string_view path);

}  // namespace os
