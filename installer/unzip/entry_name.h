// Which entry names may be written under the target directory.
//
// `split_entry_name` gives the path components of a name that stays inside
// the target, or nothing for a name that must be refused: an empty name, an
// absolute one ("/x"), one that holds a ".." component, a backslash (a
// Windows separator that would hide a "..") or a NUL byte. Empty and "."
// components are dropped ("a//./b" is a, b); a name of nothing but those is
// refused too.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer::unzip {

std::optional<std::vector<std::string>> split_entry_name(std::string_view name);

}  // namespace installer::unzip
