// TCP and UDP port numbers as people write them.
//
// `parse_port` reads a port from text: one to five decimal digits (leading
// zeros count among the five), nothing else (no sign, no blank), of the
// value 1 to 65535. Anything else is no port.
#pragma once
#include <optional>
#include <string_view>

namespace base {

inline constexpr unsigned kLargestPort = 65535;

std::optional<unsigned short> parse_port(std::string_view text);

}  // namespace base
