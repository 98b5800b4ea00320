// Host paths. Inside the program a path is text as a Windows program shows it:
// "\" separates components and a drive prefix such as "C:" is just text. At the
// file-system boundary each "\" becomes "/"; nothing else is rewritten.
#pragma once
#include <string>
#include <string_view>

namespace port {

std::string host_path(std::string_view path);

}  // namespace port
