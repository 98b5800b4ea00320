// Where the registry store lies: the path given as an option when there is
// one, else the environment variable TRADEWELL_REGISTRY when it is set and
// not empty, else kDefaultRegistry.
#pragma once
#include <string>
#include <string_view>

namespace installer::port {

inline constexpr std::string_view kDefaultRegistry = "/var/lib/tradewell/registry.reg";

std::string registry_location(std::string_view option);

}  // namespace installer::port
