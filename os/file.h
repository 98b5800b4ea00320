// Files with Windows stdio semantics on POSIX.
//
// `open_file` takes a path in the program's notation (see path.h) and a C
// open mode ("r", "w", "a", "r+", "x" ... ). As on Windows, a mode without "b"
// opens the file in text mode: each "\n" written is stored as "\r\n", and on
// reading a "\r" that stands right before "\n" is dropped. A mode with "b" is
// binary. The result is an ordinary stdio stream, or nullptr with errno set.
// `permissions` applies only when the file is created, and never gives others
// a right: what the program creates is its owner's, and its group's where the
// merchant lets a group in (a setgid directory, a default ACL), whatever the
// umask. Without `permissions` a file is created read-write for owner and
// group (kCreatedFilePermissions; the umask may take the group's away).
//
// `open_owner_only_file` is `open_file` for a file that only its owner may
// read: it is created with permissions 0600, and an existing regular file
// loses the group's and others' rights before anything is written (a device
// or pipe keeps its own); when they cannot be taken away nothing is opened.
// With `Links::kRefuse` a name that is a symbolic link opens nothing.
// `file_exists` tells whether the directory holds an entry of that name,
// whatever it is (a link that leads nowhere included).
//
// `use_text_mode_standard_streams` puts standard input and output into text
// mode; the program calls it once at start.
//
// The open text streams' state is process-wide on purpose: standard output is
// flushed at exit, after every object is gone, so it hangs on a global list.
#pragma once
#include <cstdio>
#include <string_view>

namespace os {

constexpr unsigned kCreatedFilePermissions = 0660;
constexpr unsigned kNoRightsForOthers = 0770;  // the rights a created file or directory may carry

std::FILE* open_file(std::string_view path, const char* mode, unsigned permissions = kCreatedFilePermissions);
bool file_exists(std::string_view path);
bool remove_file(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);
enum class Links { kFollow, kRefuse };
std::FILE* open_owner_only_file(std::string_view path, const char* mode, Links links = Links::kFollow);
void use_text_mode_standard_streams();

}  // namespace os
