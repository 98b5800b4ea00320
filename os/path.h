// Host paths. Inside the program a path is text as a Windows program shows it:
// "\" separates components and a drive prefix such as "C:" is just text. At the
// file-system boundary each "\" becomes "/"; nothing else is rewritten.
//
// No path is ever cut. The program's paths hold at most kPathMaxChars
// characters (the original kept them in 512-byte fields): `host_path` gives
// nothing, with errno set to ENAMETOOLONG, for a longer one, and every call of
// this layer that takes a path refuses it that way, so that the caller's own
// failure path applies and no file is touched.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace os {

constexpr std::size_t kPathMaxChars = 511;

std::optional<std::string> host_path(std::string_view path);

// The absolute host path that `path` resolves to, with ".", "..", repeated
// separators and symbolic links resolved (relative to the working
// directory); nothing when it does not resolve: a component missing, a loop,
// no permission to search, or a path over the limit.
std::optional<std::string> canonical_path(std::string_view path);

}  // namespace os
