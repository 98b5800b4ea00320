/*
 * Validates the alias and cgi-bin URLs a user types, finds their collisions with the server's
 * roots, and writes a URL with a separator at each end. The validators change the URL they are
 * given, and check_new_alias and check_new_cgi pass that change on to their callers.
 */
#include "installer/engine/urls.h"

#include <algorithm>

#include "base/ascii.h"

namespace installer::engine {
namespace {

void remove_one_trailing_slash(std::string& url) {
  // Only one: "/shop2//" becomes "/shop2/" and then fails the one-slash count.
  if (!url.empty() && url.back() == '/') url.pop_back();
}

bool is_alias_character(char c) {
  return c == '-' || c == '/' || c == '_' || base::is_ascii_digit(c) || base::is_ascii_letter(c);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return base::ascii_upper(x) == base::ascii_upper(y);
         });
}

bool collides(const std::vector<ServerRoot>& roots, std::string_view url, std::string_view path) {
  return std::any_of(roots.begin(), roots.end(), [&](const ServerRoot& root) {
    // Whole strings are compared, so "/var/www/html/" does not match the root "/var/www/html".
    return same_ignoring_case(root.path, path) || same_ignoring_case(root.url, url);
  });
}

}  // namespace

bool is_valid_alias_url(std::string& alias_url) {
  // A URL that does not start with "/" is refused unchanged: "shop2/" keeps its slash.
  if (alias_url.empty() || alias_url.front() != '/') return false;
  remove_one_trailing_slash(alias_url);
  // After the slash is gone, "/" leaves "" and "//" leaves "/", both failing the size test; the
  // count of "/" keeps the alias one level deep.
  return alias_url.size() > 1 && std::all_of(alias_url.begin(), alias_url.end(), is_alias_character) &&
         std::count(alias_url.begin(), alias_url.end(), '/') == 1;
}

bool is_valid_cgi_url(std::string& cgi_url) {
  // The slash goes before the test, so "/" becomes "" and fails while "//" becomes "/" and passes.
  remove_one_trailing_slash(cgi_url);
  return !cgi_url.empty() && cgi_url.front() == '/';
}

bool alias_is_new(const std::vector<ServerRoot>& roots, std::string_view alias_url, std::string_view install_dir) {
  return !collides(roots, alias_url, install_dir);
}

bool cgi_is_new(bool roots_read, const std::vector<ServerRoot>& roots, std::string_view cgi_url,
                std::string_view cgi_path) {
  return !roots_read || !collides(roots, cgi_url, cgi_path);
}

std::string normalize_url(std::string_view url) {
  auto is_separator = [](char c) { return c == '/' || c == '\\'; };
  std::string normal;
  // An empty text fails both tests, so "" becomes "//".
  if (url.empty() || !is_separator(url.front())) normal += '/';
  normal += url;
  if (url.empty() || !is_separator(url.back())) normal += '/';
  return normal;
}

}  // namespace installer::engine
