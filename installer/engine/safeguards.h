// The safeguards an installation sets for the shop program's URL, so that a
// new shop is neither an open mail relay nor a way to write tables anywhere:
//
//   TRADEWELL_DATABASE_ROOT    the installation directory;
//   TRADEWELL_MAIL_SERVERS     every MAIL_SERVER that the installed shops'
//                              configurations name, each once, in order;
//   TRADEWELL_MAIL_RECIPIENTS  the domains of the merchant's address given to
//                              the installer and of every address on the
//                              shops' MAIL_TO lines, lower case, each once.
//
// A configuration is read as shop.conf is: one "NAME = value" a line, blanks
// around both dropped, "#" lines and lines without "=" skipped, a CR before
// the line end ignored. An address counts when it is local@domain with a
// domain of letters, digits, "-" and "."; other text on a MAIL_TO line is
// passed over. A server value with a blank, a comma or a control character
// is passed over too: the list's own separators could not carry it.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace installer::engine {

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment default_safeguards(const std::string& install_dir, const std::string& merchant_email,
                               const std::vector<std::string>& shop_configs);

// The value of the first "NAME = value" line of a shop configuration named
// `name` (case as written), or nothing.
std::optional<std::string> config_value(const std::string& config_text, const std::string& name);

}  // namespace installer::engine
