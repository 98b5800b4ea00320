// A path with every symbolic link, ".", ".." and repeated "/" resolved, as
// the kernel resolves it (realpath); nothing when it does not resolve.
#pragma once
#include <optional>
#include <string>

namespace installer::port {

std::optional<std::string> resolved_path(const std::string& path);

}  // namespace installer::port
