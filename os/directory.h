// Directories held by descriptor, and opening beneath one.
//
// A descriptor taken once stays the same directory whatever is renamed or
// relinked afterwards, so what was checked is what is used. All functions
// answer a descriptor (close it with ::close) or -1 with errno set.
//
// `open_directory` opens the directory at a host path, following symbolic
// links, as a handle to open beneath (O_PATH).
//
// `open_beneath` opens `relative` (a host path of one or more components)
// relative to the directory `directory` without ever leaving it: no "..",
// no absolute path, no symbolic link that leads out of it (EXDEV or ELOOP).
// It asks the kernel for that (openat2 with RESOLVE_BENEATH) where the
// kernel has it; otherwise it is `open_walking_beneath`, which opens one
// component after the other with O_NOFOLLOW and so refuses every symbolic
// link on the way (ELOOP or ENOTDIR) and every ".." (EXDEV). An empty path
// or "." is the directory itself. `flags` and `permissions` are those of
// open(2).
//
// `open_directory_within` opens the directory at `path` when it lies in the
// directory `root` (host paths, `path` relative to the working directory):
// both are resolved (".", "..", symbolic links), the resolved `path` has to
// be `root` or below it, and then it is opened beneath a descriptor of the
// resolved root along the resolved way, so that a link changed between the
// check and the open cannot lead out of the root. EACCES when `path` lies
// elsewhere.
#pragma once
#include <string>

namespace os {

int open_directory(const std::string& host_path);
int open_beneath(int directory, const std::string& relative, int flags, unsigned permissions = 0);
int open_walking_beneath(int directory, const std::string& relative, int flags, unsigned permissions = 0);
int open_directory_within(const std::string& root, const std::string& path);

}  // namespace os
