// The checks and verdicts of the installing steps, in the order the steps
// make them; each answers the text to show, or nothing when the step goes on.
//
// `check_new_alias`: a malformed URL (kInvalidAliasUrl), then a collision with
// an existing root (kAliasExists); the URL loses one trailing "/" as
// `is_valid_alias_url` says. `check_new_cgi`: an empty URL or directory
// (kCgiFieldsEmpty), a malformed URL (kInvalidCgiUrl; one trailing "/" is
// removed), a collision (kCgiExists).
// `extract_failure`: the text for the unpacking's results 1 (no right to
// write), 2 (directory missing) and 3 (the unpacking failed); nothing for 0.
// `program_request_failure`: the text for the program request's results 1
// (the program ran but could not open sockets), 2 (no page with a marker:
// the cgi-bin does not run programs) and 3 (no page came back); nothing for
// 0. `config_failure`: "Bad config" when either rewrite found neither key,
// else "Can't update config" when either failed; nothing when both passed.
// `check_safe_directory`: why the installer must not work in a directory
// (the installation directory, the cgi-bin): an account other than root
// could change one of its components or redirect it by a link, or it cannot
// be opened (installer/port/trusted_path.h); nothing when it may.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/engine/config_rewrite.h"
#include "installer/engine/urls.h"

namespace installer::engine {

std::optional<std::string> check_new_alias(std::string& alias_url, std::string_view install_dir,
                                           const std::vector<ServerRoot>& roots);
std::optional<std::string> check_new_cgi(std::string& cgi_url, std::string_view cgi_path, bool roots_read,
                                         const std::vector<ServerRoot>& roots);
std::optional<std::string> extract_failure(int result, std::string_view install_dir);
std::optional<std::string> program_request_failure(int result, std::string_view socket_library);
std::optional<std::string> config_failure(RewriteResult sample, RewriteResult second_sample);
std::optional<std::string> check_safe_directory(std::string_view directory);

}  // namespace installer::engine
