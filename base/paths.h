// Paths in the program's notation.
//
// `join_path` is the directory followed directly by the file name, with every
// "/" turned into "\". Nothing is cut: a joined path longer than
// kPathMaxChars characters names no file, and every file operation refuses it
// (os/path.h), so a directory too long for a name never lets that name
// land on some other file. `can_open` opens the joined path with a C open
// mode and closes it again: 1 if it opened, else 0 (also for a path that is
// too long). Mode "w" creates or empties the file as a side effect.
#pragma once
#include <string>
#include <string_view>

#include "os/path.h"

namespace base {

constexpr std::size_t kPathMaxChars = os::kPathMaxChars;

std::string join_path(std::string_view directory, std::string_view file_name);
int can_open(std::string_view directory, std::string_view file_name, const char* mode);

}  // namespace base
