// Files of server configuration and of the registry store: read whole,
// replaced whole, linked, listed.
//
// `read_whole_file` gives nothing when the file cannot be opened or read.
// `replace_file` puts the bytes in place of the file as
// os/file_replacement.h does, so a reader sees the old file or the new one,
// never a part; the new file gets `mode`. On any failure the temporary file
// is removed, the target is untouched and the answer is false. `make_symlink` makes `link` point to `target`,
// replacing an earlier link of that name (a regular file in the way is an
// error). `remove_path` answers true when nothing of that name is left.
// `glob_paths` lists what a shell pattern matches, sorted; none is no error.
// `is_symlink` does not follow the link; `is_directory` and `same_file` do.
// `can_open_read_write` tells whether the file opens for reading and writing
// (a directory never does). `parent_directory` is the path up to its last "/".
#pragma once
#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer::port {

std::optional<std::string> read_whole_file(const std::string& path);
bool replace_file(const std::string& path, std::string_view bytes, mode_t mode = 0644);
bool make_symlink(const std::string& target, const std::string& link);
bool remove_path(const std::string& path);
bool is_symlink(const std::string& path);
bool is_directory(const std::string& path);
bool can_open_read_write(const std::string& path);
std::vector<std::string> glob_paths(const std::string& pattern);
std::string parent_directory(const std::string& path);
// True when both paths name the same existing file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace installer::port
