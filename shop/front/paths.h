// Paths in the program's notation.
//
// `join_path` is the directory followed directly by the file name, with every
// "/" turned into "\" (the original kept paths in 512-byte fields, so the
// result is cut to 511 characters). `can_open` opens the joined path with a C
// open mode and closes it again: 1 if it opened, else 0. Mode "w" creates or
// empties the file as a side effect.
#pragma once
#include <string>
#include <string_view>

constexpr std::size_t kPathMaxChars = 511;

std::string join_path(std::string_view directory, std::string_view file_name);
int can_open(std::string_view directory, std::string_view file_name, const char* mode);
