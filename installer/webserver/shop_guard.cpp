/*
 * Matches a target directory against a server's URL mappings by plain path prefixes, comparing
 * each mapping as written and as resolved. Checks a guard's values before they are written, and
 * names the guard's section in the product file. Every path is compared without trailing slashes,
 * so the root "/" becomes "" and prefixes everything.
 */
#include "installer/webserver/shop_guard.h"

#include "base/ascii.h"
#include "installer/port/resolved_path.h"
#include "installer/webserver/product_config.h"

namespace installer {
namespace {

std::string without_slash(const std::string& path) {
  std::string text = path;
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// The rest of `path` below `top` ("" when equal, "/..." when below), or
// nothing when it is not at or below it. Both without trailing "/".
std::optional<std::string> below(const std::string& path, const std::string& top) {
  if (path == top) return std::string();
  // The next character must be "/", so below("/srv/shopx", "/srv/shop") is nothing, while
  // below("/srv/shop/cgi", "/srv/shop") is "/cgi" and below("/x", "") is "/x".
  if (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/')
    return path.substr(top.size());
  return std::nullopt;
}

// relative starts with "/", so "/sample/db" becomes "//sample/db/" and matches, while
// "/sample/dbx" does not.
bool has_db_component(const std::string& relative) { return ("/" + relative + "/").find("/db/") != std::string::npos; }

// A path as written and as resolved, both without trailing "/".
std::vector<std::string> spellings(const std::string& path) {
  std::vector<std::string> found{without_slash(path)};
  std::optional<std::string> resolved = port::resolved_path(path);
  if (resolved && without_slash(*resolved) != found.front()) found.push_back(without_slash(*resolved));
  return found;
}

}  // namespace

std::vector<Reach> reaches(const std::vector<UrlMapping>& mappings, const std::string& target) {
  std::vector<Reach> found;
  auto add = [&](Reach reach) {
    for (const Reach& other : found)
      if (other == reach) return;
    found.push_back(std::move(reach));
  };
  std::vector<std::string> targets = spellings(target);
  for (const UrlMapping& mapping : mappings) {
    std::string url = without_slash(mapping.url);
    std::vector<std::string> directories = spellings(mapping.directory);
    // Written with written, resolved with resolved.
    for (std::size_t kind = 0; kind < 2; ++kind) {
      // Kind 0 compares the written spellings and kind 1 the resolved ones; min falls back to the
      // written spelling when the resolved one is the same. For example, an alias on a link to the
      // target matches only in kind 1.
      const std::string& directory = directories[std::min(kind, directories.size() - 1)];
      const std::string& shop = targets[std::min(kind, targets.size() - 1)];
      if (std::optional<std::string> rest = below(shop, directory)) {
        // The answer keeps the mapping's written directory plus the rest, so a reach through a
        // link keeps the link's spelling.
        add({url + *rest, without_slash(mapping.directory) + *rest, false});
      } else if (std::optional<std::string> inner = below(directory, shop)) {
        add({url, without_slash(mapping.directory), has_db_component(*inner)});
      }
    }
  }
  return found;
}

std::optional<std::string> program_file(const std::vector<UrlMapping>& mappings, const std::string& url) {
  const UrlMapping* best = nullptr;
  std::string best_prefix;
  for (const UrlMapping& mapping : mappings) {
    std::string prefix = without_slash(mapping.url);
    if (!below(url, prefix)) continue;
    // Only a strictly longer prefix replaces the best one, so among equal prefixes the first
    // mapping wins.
    if (!best || prefix.size() > best_prefix.size()) {
      best = &mapping;
      best_prefix = prefix;
    }
  }
  if (!best) return std::nullopt;
  return without_slash(best->directory) + url.substr(best_prefix.size());
}

std::optional<std::string> refuse_guard(const ShopGuard& guard) {
  if (std::optional<std::string> refused = refuse_root(guard.program_url, guard.install_dir)) return refused;
  for (const auto& [name, value] : guard.environment) {
    bool name_fits = !name.empty() && !base::is_ascii_digit(name.front());
    for (char c : name) name_fits = name_fits && ((c >= 'A' && c <= 'Z') || base::is_ascii_digit(c) || c == '_');
    if (!name_fits) return "the variable name " + name + " is refused";
    for (char c : value)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '$')
        return "the value of " + name + " is refused";
  }
  return std::nullopt;
}

// Trailing slashes are dropped, so "/srv/shop/" and "/srv/shop" name one section, and a second run
// replaces the guard.
std::string guard_section_name(const ShopGuard& guard) { return "guard " + without_slash(guard.install_dir); }

}  // namespace installer
