// Opening what the installer works on so that what was checked is what is
// used: a path is walked from "/" one component at a time, each opened by
// itself relative to the directory before it (openat, O_PATH | O_NOFOLLOW)
// and judged through that descriptor (fstat), never again by name.
//
// A component passes when no account but root (or the running account, when
// that is not root) can change what it names:
// - it is owned by root or by the running account;
// - a directory grants no write to its group or to others (with an access
//   control list the group bits are its mask, so a named entry with write
//   shows there too), except a sticky directory such as /tmp, in which only
//   an entry's owner may remove or rename it;
// - a symbolic link is followed only when it passes the owner rule (it lies
//   in a directory that passed, so nobody else can replace it); its target is
//   walked by the same rules, from "/" when absolute, at most 40 links.
// "." is skipped and ".." goes back one directory, never above "/". A
// relative path is taken from the working directory; "\" counts as "/".
//
// `open_trusted_directory` judges every component, the last one too, and
// opens that directory (O_RDONLY | O_DIRECTORY): a place where names can be
// looked up, created and replaced safely. `open_in_trusted_directory` judges
// every component but the last, which it opens with `flags` | O_NOFOLLOW |
// O_CLOEXEC (a symbolic link there is refused): the file or directory whose
// bytes or rights the caller is about to touch. In a sticky directory that
// last entry must itself be owned by root or the running account.
//
// A refusal says why, naming the component (as walked, links resolved) and,
// for an owner or writer refused, that account or group; `error` holds the
// errno of a component that could not be opened (ENOENT for a missing one),
// and 0 when a component was refused by the rules.
#pragma once
#include <string>
#include <string_view>

#include "installer/port/file_descriptor.h"

namespace installer::port {

struct TrustedOpen {
  FileDescriptor fd;    // valid when opened
  std::string path;     // the path as walked, on success
  std::string refusal;  // why not, otherwise
  int error = 0;

  explicit operator bool() const { return fd.valid(); }
};

TrustedOpen open_trusted_directory(std::string_view path);
TrustedOpen open_in_trusted_directory(std::string_view path, int flags);

}  // namespace installer::port
