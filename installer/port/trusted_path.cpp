/*
 * Walks a path from "/" one component at a time through O_PATH descriptors and judges each by
 * fstat against the owner and writer rules, then opens the final directory or the final entry.
 * Walk::run turns the path into a queue of names. step opens each name relative to the last
 * accepted Level, puts a link's target at the front of the queue, and starts again at root when
 * the target is absolute. The levels vector is the stack that ".." pops; refusal and error record
 * the first failure that stopped the walk.
 */
#include "installer/port/trusted_path.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace installer::port {
namespace {

constexpr int kMaxLinks = 40;

std::string account_name(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  return "uid " + std::to_string(uid);
}

std::string group_name(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string(found->gr_name);
  return "gid " + std::to_string(gid);
}

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The running account counts as trusted besides root, so an unprivileged run can walk its own
// directories.
bool trusted_owner(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

bool writable_by_others(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// Why an entry fails the owner rule, or nothing.
std::optional<std::string> owner_refusal(const struct stat& status, const std::string& shown) {
  if (trusted_owner(status.st_uid)) return std::nullopt;
  return shown + " belongs to " + account_name(status.st_uid) +
         ", who could change what it leads to; the installer works only below directories of root";
}

// Why a directory fails the writer rule, or nothing.
std::optional<std::string> writer_refusal(const struct stat& status, const std::string& shown) {
  // A sticky directory passes even when others can write to it; its entries' owners are judged
  // separately, through Level::shared.
  if (!writable_by_others(status.st_mode) || (status.st_mode & S_ISVTX)) return std::nullopt;
  std::string who = (status.st_mode & S_IWOTH) ? "every local user" : "the group " + group_name(status.st_gid);
  return shown + " can be changed by " + who + " (mode " + octal_mode(status.st_mode) +
         "); the installer works only below directories that only root can change";
}

// The names of a path; "\\" separates them too in what the user gave, not in
// a link's target.
std::vector<std::string> components(std::string_view text, bool backslash_separates) {
  std::vector<std::string> names;
  std::string name;
  for (char c : text) {
    if (c == '/' || (backslash_separates && c == '\\')) {
      // Empty names from repeated or trailing separators are dropped here, and so is "."; ".." is
      // kept for step to handle. For example, "/a//./b/" gives {"a", "b"}.
      if (!name.empty() && name != ".") names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty() && name != ".") names.push_back(name);
  return names;
}

struct Level {
  FileDescriptor fd;  // O_PATH
  std::string shown;
  // Only writable_by_others sets this, and a directory that others can write to is refused before
  // a Level is made unless it is sticky, so true means sticky.
  bool shared = false;  // sticky and writable by others
};

// The walk of every component of a path, each judged; `levels` ends with
// the directory that the last one named.
class Walk {
 public:
  bool run(std::string_view path, std::size_t leave_unwalked);

  std::vector<Level> levels;
  std::string refusal;
  int error = 0;

 private:
  bool refuse(std::string why, int code = 0) {
    refusal = std::move(why);
    error = code;
    return false;
  }
  bool enter_root();
  bool step(const std::string& name, std::deque<std::string>& pending, int& links);
};

bool Walk::enter_root() {
  levels.clear();
  // Each walk, and each absolute link target, starts again from a freshly opened "/" with the
  // level stack cleared.
  Level root{FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/", false};
  struct stat status {};
  if (!root.fd.valid() || ::fstat(root.fd.get(), &status) != 0)
    return refuse("/: " + std::string(std::strerror(errno)), errno);
  if (auto why = owner_refusal(status, "/")) return refuse(*why);
  if (auto why = writer_refusal(status, "/")) return refuse(*why);
  root.shared = writable_by_others(status.st_mode);
  levels.push_back(std::move(root));
  return true;
}

bool Walk::step(const std::string& name, std::deque<std::string>& pending, int& links) {
  if (name == "..") {
    // ".." pops one level but never the root level, so "/../x" is walked as "/x". It goes back
    // along the levels actually walked, not through the directory's own ".." entry.
    if (levels.size() > 1) levels.pop_back();
    return true;
  }
  const Level& parent = levels.back();
  std::string shown = joined(parent.shown, name);
  // Together with O_PATH, O_NOFOLLOW opens a symbolic link itself, so the fstat below judges the
  // link rather than its target.
  FileDescriptor fd(::openat(parent.fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) return refuse(shown + ": " + std::strerror(errno), errno);
  if (auto why = owner_refusal(status, shown)) return refuse(*why);
  if (S_ISLNK(status.st_mode)) {
    // links counts every link followed during the whole walk, so loop-a and loop-b, which point at
    // each other, fail with ELOOP once the count passes 40.
    if (++links > kMaxLinks) return refuse(shown + ": " + std::strerror(ELOOP), ELOOP);
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(fd.get(), "", target, sizeof target);
    // A length that fills the whole buffer may be cut short, so it is refused. readlinkat adds no
    // NUL, so the text is taken by its length.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
      return refuse(shown + ": the link cannot be read", length < 0 ? errno : ENAMETOOLONG);
    std::string_view text(target, static_cast<std::size_t>(length));
    std::vector<std::string> inside = components(text, false);
    // The target's names go ahead of the remaining ones. For "link-ok/inner", with "inner" still
    // pending and the target "ok", the queue becomes {"ok", "inner"}.
    pending.insert(pending.begin(), inside.begin(), inside.end());
    // enter_root clears the levels, so an absolute target is walked from "/" wherever the link
    // lay; a relative target goes on from the link's directory.
    if (text.front() == '/') return enter_root();
    return true;
  }
  if (!S_ISDIR(status.st_mode)) return refuse(shown + ": " + std::strerror(ENOTDIR), ENOTDIR);
  if (auto why = writer_refusal(status, shown)) return refuse(*why);
  levels.push_back({std::move(fd), std::move(shown), writable_by_others(status.st_mode)});
  return true;
}

// Walks all but the last `leave_unwalked` components (0 or 1).
bool Walk::run(std::string_view path, std::size_t leave_unwalked) {
  std::string absolute(path);
  if (absolute.empty()) return refuse("an empty path names no directory", ENOENT);
  if (absolute.front() != '/' && absolute.front() != '\\') {
    char directory[PATH_MAX];
    if (::getcwd(directory, sizeof directory) == nullptr)
      return refuse("the working directory: " + std::string(std::strerror(errno)), errno);
    absolute = std::string(directory) + "/" + absolute;
  }
  std::vector<std::string> names = components(absolute, true);
  // When leave_unwalked is 1, the last name is dropped from the queue. A path such as "/" has no
  // names, so it cannot supply one and is refused.
  if (names.size() < leave_unwalked) return refuse(absolute + " names no entry in a directory", EINVAL);
  std::deque<std::string> pending(names.begin(), names.end() - static_cast<std::ptrdiff_t>(leave_unwalked));
  if (!enter_root()) return false;
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (!step(name, pending, links)) return false;
  }
  return true;
}

std::string last_component(std::string_view path) {
  std::vector<std::string> names = components(path, true);
  return names.empty() ? std::string() : names.back();
}

}  // namespace

TrustedOpen open_trusted_directory(std::string_view path) {
  TrustedOpen opened;
  Walk walk;
  if (!walk.run(path, 0)) {
    opened.refusal = std::move(walk.refusal);
    opened.error = walk.error;
    return opened;
  }
  const Level& last = walk.levels.back();
  // Reopening "." through the O_PATH descriptor gives a readable descriptor of the very directory
  // that was judged, with no lookup by name in between.
  opened.fd.reset(::openat(last.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened) {
    opened.error = errno;
    opened.refusal = last.shown + ": " + std::strerror(errno);
    return opened;
  }
  opened.path = last.shown;
  return opened;
}

TrustedOpen open_in_trusted_directory(std::string_view path, int flags) {
  TrustedOpen opened;
  std::string name = last_component(path);
  Walk walk;
  // This is checked before walking because step would pop a final ".." rather than name an entry
  // in a directory.
  if (name == "..") {
    opened.refusal = std::string(path) + " names no entry in a directory";
    opened.error = EINVAL;
    return opened;
  }
  if (!walk.run(path, 1)) {
    opened.refusal = std::move(walk.refusal);
    opened.error = walk.error;
    return opened;
  }
  const Level& parent = walk.levels.back();
  std::string shown = joined(parent.shown, name);
  FileDescriptor fd(::openat(parent.fd.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    opened.error = errno;
    opened.refusal = shown + ": " + std::strerror(errno);
    // O_DIRECTORY meeting a link answers "not a directory": say what it is.
    if (::fstatat(parent.fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
      opened.error = ELOOP;
      opened.refusal = shown + ": a symbolic link, not followed here";
    }
    return opened;
  }
  // Only a parent that others can write to, which means a sticky one, needs the last entry's owner
  // checked; otherwise an entry owned by another account is returned for the caller to judge.
  if (parent.shared) {
    if (auto why = owner_refusal(status, shown)) {
      opened.refusal = *why;
      return opened;
    }
  }
  opened.fd = std::move(fd);
  opened.path = std::move(shown);
  return opened;
}

}  // namespace installer::port
