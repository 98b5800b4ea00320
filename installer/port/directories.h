// Directories as the installer's dialogs and checks see them.
//
// Paths are POSIX paths; a "\" in a path from the user is taken as "/".
// `canonical_directory` resolves ".", "..", repeated separators and symbolic
// links (nothing when the path does not resolve or is not a directory).
// `is_directory` follows links. `subdirectories` lists the directories in
// `path` (links to directories included), sorted, without "." and "..";
// empty when it cannot be read. `make_directory` creates one level (the parent
// must exist) and answers whether it did. `mount_points` are the mounted file
// systems of the mount table, "/" first, each once, in table order; just "/"
// when the table cannot be read. `program_path` is the running program's own
// file; `directory_part` is a path up to, not including, its last "/".
// `is_within` tells whether `directory` is `start` or lies below it by whole
// path components, both canonical paths: "/srv/www2" and "/tmp/srv/www" are
// not within "/srv/www".
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer::port {

std::optional<std::string> canonical_directory(std::string_view path);
bool is_directory(std::string_view path);
std::vector<std::string> subdirectories(std::string_view path);
bool make_directory(std::string_view path);
std::vector<std::string> mount_points();
std::string program_path();
std::string directory_part(std::string_view path);
bool is_within(std::string_view start, std::string_view directory);

}  // namespace installer::port
