// Paths under the directories the user picked: `join_install_path` is the
// directory, one "/" and the relative part (no second "/" when the directory
// already ends in one). Nothing is cut; an over-long result is refused by
// every file operation that gets it.
#pragma once
#include <string>
#include <string_view>

namespace installer::engine {

std::string join_install_path(std::string_view directory, std::string_view relative);

}  // namespace installer::engine
