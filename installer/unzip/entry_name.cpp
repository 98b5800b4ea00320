/*
 * Splits an entry name into path components, refusing names that are empty, absolute, or contain a
 * backslash, a NUL or any ".." component. Empty and "." components are dropped: "a//./b/" gives
 * {"a","b"}, and "./" gives nothing.
 */
#include "installer/unzip/entry_name.h"

namespace installer::unzip {

std::optional<std::vector<std::string>> split_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string> components;
  while (!name.empty()) {
    std::size_t slash = name.find('/');
    std::string_view component = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (component == "..") return std::nullopt;
    if (component.empty() || component == ".") continue;
    components.emplace_back(component);
  }
  if (components.empty()) return std::nullopt;
  return components;
}

}  // namespace installer::unzip
