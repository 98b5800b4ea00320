// The product's one configuration file in a Debian-style server tree: it
// lives in <configuration directory>/conf-available/<name> and is enabled
// by the link conf-enabled/<name> -> ../conf-available/<name>.
//
// `add_to_product_config` appends `addition` to the file (starting it
// with kProductConfigHeader when it does not exist yet), enables it, then
// runs `check`: the server's own configuration check, and whatever proves
// the addition in effect. `check` answers nothing when all is well, else why not. When the
// check or any write fails, the file and the link are put back as they were,
// so the server's old configuration stays; `written` is then false and the
// note says why. The server is not reloaded here.
//
// `put_section_in_product_config` does the same with a named section: the
// lines from "# begin NAME" up to "# end NAME" are replaced by the new
// section where they stand, or the section is appended when there is none.
// `snapshot_product_config` takes the file and its link as they stand;
// `put_back_product_config` writes them back (no file: removed; not
// enabled: the link removed) and answers why it could not, or nothing.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

struct ProductConfig {
  std::string available_file;
  std::string enabled_link;
  std::string link_target;
};

ProductConfig product_config(const std::string& config_directory, std::string_view file_name);

// What a new product file begins with.
inline constexpr std::string_view kProductConfigHeader =
    "# Tradewell: the shop's directories. Written by the Tradewell setup program;\n"
    "# each root it adds is appended below, and each shop's guard stands between\n"
    "# its begin and end lines.\n";

using ConfigCheck = std::function<std::optional<std::string>()>;

RootWrite add_to_product_config(const ProductConfig& config, std::string_view addition, const ConfigCheck& check);
RootWrite put_section_in_product_config(const ProductConfig& config, const std::string& name, std::string_view body,
                                        const ConfigCheck& check);

ConfigSnapshot snapshot_product_config(const ProductConfig& config);
std::optional<std::string> put_back_product_config(const ProductConfig& config, const ConfigSnapshot& snapshot);

// Refuses what must never reach a configuration file: a URL that is not
// "/" followed by one or more letters, digits, "-", "_", "." and "/" (no "..", no "//"),
// a directory that is not absolute or holds a quote, a backslash, "$", "^",
// "[", "]", a control character or "..". Answers why, or nothing when both fit.
std::optional<std::string> refuse_root(const std::string& url, const std::string& directory);

// URL and directory as the wizard shows them: one trailing "/" removed,
// except from "/" itself.
std::string without_trailing_slash(std::string text);

// The text as a regular expression that matches it literally: every
// character but letters, digits, "/", "_" and "-" in brackets, so that no
// backslash has to pass the server's own quoting.
std::string literal_pattern(const std::string& text);

}  // namespace installer
