// The URL rules of the installing steps: new aliases and cgi-bins typed by the
// user, their collisions with the server's existing roots, and the cgi-bin
// URL as the sample shops' configuration writes it.
//
// `is_valid_alias_url` removes one trailing "/" from the URL itself, then
// accepts "/" followed by at least one letter, digit, "-" or "_" and nothing
// else (one level deep): "/shop2" and "/shop2/" (kept as "/shop2") pass;
// "shop2", "/a/b", "/my shop", "/" and "//" fail.
// `is_valid_cgi_url` removes one trailing "/" from the URL itself and accepts
// what then starts with "/".
// `alias_is_new` is false when an existing root has the directory or the URL
// of the new alias; `cgi_is_new` likewise, but only when the roots could be
// read (otherwise nothing is known to collide). Both compare without regard to
// letter case.
// `normalize_url` puts a "/" in front unless the text starts with "/" or "\",
// and one at the end unless it ends with either: "/cgi-bin" -> "/cgi-bin/".
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace installer::engine {

// One virtual directory of the web server: its URL and its directory.
struct ServerRoot {
  std::string url;
  std::string path;
};

bool is_valid_alias_url(std::string& alias_url);
bool is_valid_cgi_url(std::string& cgi_url);
bool alias_is_new(const std::vector<ServerRoot>& roots, std::string_view alias_url, std::string_view install_dir);
bool cgi_is_new(bool roots_read, const std::vector<ServerRoot>& roots, std::string_view cgi_url,
                std::string_view cgi_path);
std::string normalize_url(std::string_view url);

}  // namespace installer::engine
