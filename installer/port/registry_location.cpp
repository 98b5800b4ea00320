/*
 * Picks the registry store's path: a non-empty option wins, then a non-empty environment setting,
 * then the built-in default.
 */
#include "installer/port/registry_location.h"

#include <cstdlib>

namespace installer::port {

std::string registry_location(std::string_view option) {
  if (!option.empty()) return std::string(option);
  const char* from_environment = std::getenv("TRADEWELL_REGISTRY");
  if (from_environment && *from_environment) return from_environment;
  return std::string(kDefaultRegistry);
}

}  // namespace installer::port
