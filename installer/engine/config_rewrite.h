// Pointing a sample shop's configuration at the cgi-bin and its databases.
//
// A configuration file holds one "NAME = value" setting a line. The rewrite
// replaces every line that starts with "CGISCRIPT" (at its first character,
// upper case as written) by "CGISCRIPT = " + cgi_script_url + "shop", and
// every line that starts with "DATABASE" by "DATABASE = " + the shop's
// database directory; every other line, a lower-case key or blanks before the
// key included, is copied unchanged. Lines are read without their line end
// (LF, or CR LF) and all written with CR LF, the last one too.
//
// The file is read, and its new text written, through descriptors of its
// directory opened by a walk that refuses any component another account than
// root could change, and never through a link at the file's own name
// (installer/port/trusted_path.h). The new text goes to a temporary file in
// that directory, with the old file's owner, permissions and access ACL, that
// is renamed over it, so a failure at any point leaves the old configuration
// whole. On an upgrade every setting but the two keys stays as the merchant
// left it. Result: 0 rewritten with at
// least one line replaced, 1 rewritten but no line carried either key (the
// file is still rewritten: the same lines, now with CR LF), 2 the file could
// not be read or replaced.
//
// The two sample shops lie under the install directory as "sample" and
// "dbfsample", each with "config/shop.conf" and its database directory "db".
#pragma once
#include <string>
#include <string_view>

namespace installer::engine {

enum RewriteResult { kConfigRewritten = 0, kConfigWithoutKeys = 1, kConfigNotUpdated = 2 };

constexpr const char* kSampleShop = "sample";
constexpr const char* kSecondSampleShop = "dbfsample";

RewriteResult rewrite_config_file(std::string_view config_path, std::string_view cgi_script_url,
                                  std::string_view database_dir);

// One of the two variants: the shop "sample" or "dbfsample" under install_dir.
RewriteResult rewrite_config(std::string_view install_dir, std::string_view sample_shop,
                             std::string_view cgi_script_url);

std::string sample_config_path(std::string_view install_dir, std::string_view sample_shop);
std::string sample_database_dir(std::string_view install_dir, std::string_view sample_shop);

}  // namespace installer::engine
