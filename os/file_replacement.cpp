/*
 * Replaces a file in a held directory by writing a hidden new file beside it and renaming that
 * file over the target. begin checks the name, copies the directory descriptor and creates the
 * hidden file exclusively, then sets the exact mode on it. write adds bytes to it. commit syncs
 * and closes it, renames it and then syncs the directory. Until commit gives up file_, discard
 * unlinks the hidden file, and the destructor runs discard. put_in_place applies the same sync,
 * rename and directory sync to a file that other code wrote.
 */
#include "os/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/anchored_directory.h"
#include "os/durable.h"
#include "os/random.h"
#include "os/write_all.h"

namespace os {
namespace {

constexpr int kMaxNameAttempts = 100;
// Long enough to tell whose the hidden file is; short enough that the dot,
// the separator and the suffix still fit the longest name a file may have.
constexpr std::size_t kTargetNameKept = 200;
constexpr std::size_t kSuffixLength = 6;

// Each of the six random bytes picks one of the 62 letters and digits by remainder: byte 200 gives
// 200 % 62 = 14, the letter 'o'. An empty result means the system source failed, and create_hidden
// stops trying.
std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[kSuffixLength] = {};
  if (!system_random(bytes, sizeof bytes)) return {};
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

// A new file of our own in the directory, under a name nobody else has; -1
// when none could be made.
int create_hidden(int directory, std::string_view name, std::string& hidden) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string suffix = random_suffix();
    if (suffix.empty()) break;
    // A 255-byte name keeps its first 200 bytes, so the hidden name is 1 + 200 + 1 + 6 = 208 bytes
    // long.
    hidden = "." + std::string(name.substr(0, kTargetNameKept)) + "." + suffix;
    // O_EXCL fails on any existing entry instead of reusing it, and O_NOFOLLOW refuses a link in
    // that place. The 0600 here is overridden later by begin's fchmod.
    const int fd = ::openat(directory, hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Only a single entry of the directory passes: "", ".", ".." and any name containing a slash are
// refused, so the rename stays inside the held directory.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Renames and makes the rename durable; the temporary goes when the rename
// fails.
bool rename_durably(int directory, const std::string& temporary, const std::string& target) {
  if (::renameat(directory, temporary.c_str(), directory, target.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(directory, temporary.c_str(), 0);
    // errno is restored after the cleanup unlink, so the caller sees why the rename failed.
    errno = error;
    return false;
  }
  // A false here comes after the rename, so the target already holds the new bytes.
  return sync_descriptor(directory);
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(int directory, std::string_view name, unsigned mode) {
  if (!is_plain_name(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  // The copy means the caller may close its own descriptor while the replacement lives. Only this
  // copy is closed by the destructor.
  const int own_directory = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (own_directory < 0) return std::nullopt;
  std::string hidden;
  const int file = create_hidden(own_directory, name, hidden);
  // fchmod runs after the create, so the umask, which applied only to openat's 0600, cannot change
  // the final bits. The 07777 mask keeps the setuid, setgid and sticky bits.
  if (file >= 0 && ::fchmod(file, mode & 07777) == 0)
    return FileReplacement(own_directory, file, std::move(hidden), std::string(name));
  const int error = errno;
  if (file >= 0) {
    ::close(file);
    ::unlinkat(own_directory, hidden.c_str(), 0);
  }
  ::close(own_directory);
  errno = error;
  return std::nullopt;
}

FileReplacement::FileReplacement(int directory, int file, std::string temporary_name, std::string target_name)
    : directory_(directory),
      file_(file),
      temporary_name_(std::move(temporary_name)),
      target_name_(std::move(target_name)) {}

// Both descriptors of the moved-from object become -1, so its destructor neither unlinks nor
// closes anything.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : directory_(std::exchange(other.directory_, -1)),
      file_(std::exchange(other.file_, -1)),
      temporary_name_(std::move(other.temporary_name_)),
      target_name_(std::move(other.target_name_)) {}

FileReplacement::~FileReplacement() {
  discard();
  if (directory_ >= 0) ::close(directory_);
}

void FileReplacement::discard() {
  if (file_ < 0) return;
  ::close(std::exchange(file_, -1));
  ::unlinkat(directory_, temporary_name_.c_str(), 0);
}

bool FileReplacement::write(std::string_view bytes) { return file_ >= 0 && write_all(file_, bytes); }

bool FileReplacement::commit() {
  if (file_ < 0) return false;
  const bool synced = sync_descriptor(file_);
  // The descriptor is given up here even when the sync failed, so a second commit returns false at
  // its first check, and write fails afterwards.
  const bool closed = ::close(std::exchange(file_, -1)) == 0;
  if (!synced || !closed) {
    ::unlinkat(directory_, temporary_name_.c_str(), 0);
    return false;
  }
  return rename_durably(directory_, temporary_name_, target_name_);
}

bool put_in_place(int directory, const std::string& temporary, const std::string& target) {
  // With O_NOFOLLOW, a link in the temporary's place fails to open. It is then treated as
  // unsynced, and the link's entry is unlinked.
  const int file = ::openat(directory, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool synced = file >= 0 && sync_descriptor(file);
  if (file >= 0) ::close(file);
  if (!synced) {
    ::unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  return rename_durably(directory, temporary, target);
}

bool put_in_place(std::string_view directory, const std::string& temporary, const std::string& target) {
  const std::optional<Location> location = locate(directory.empty() ? std::string_view(".") : directory);
  const int fd = location ? location->open(O_RDONLY | O_DIRECTORY) : -1;
  if (fd < 0) return false;
  const bool placed = put_in_place(fd, temporary, target);
  ::close(fd);
  return placed;
}

}  // namespace os
