// Claims on files: how a run shows that a file it works with is still in use.
//
// A claim is an exclusive advisory lock (flock) on a descriptor of its own,
// opened for reading and writing apart from the streams that use the file,
// so it lasts while those are closed and reopened. It ends with
// `release_claim` or with the process, however the process ends. A run that
// finds a file can so tell one of a live run from one that a killed run left.
//
// `create_claimed_file` creates `path` exclusively with `permissions` (less
// any right of others, as file.h creates files), locks it and checks that the
// name still leads to that file: a run that took the fresh, not yet locked
// file for a left-over one may have removed it. Fails with errno EEXIST when
// the name is taken, or was lost that way.
//
// `claim_left_over_file` claims an existing file that no one holds, without
// waiting, and only when it looks like a work file of this program that its
// owner left: opened without following a symbolic link, a regular file of the
// process's own user with one name and permissions read-write for the owner
// only, still under `path` once locked. Anything else is not claimed.
//
// Both return the claim, or nothing. Paths are in the program's notation
// (path.h).
#pragma once
#include <optional>
#include <string_view>

namespace os {

struct FileClaim {
  int descriptor = -1;
};

std::optional<FileClaim> create_claimed_file(std::string_view path, unsigned permissions);
std::optional<FileClaim> claim_left_over_file(std::string_view path);
void release_claim(FileClaim claim);

}  // namespace os
