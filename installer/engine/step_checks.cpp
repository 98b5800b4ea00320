/*
 * Turns the results of the installing steps into the text to show, or nothing when the step may go
 * on. Each check tests in a fixed order and answers the first failure it finds, so an earlier text
 * wins when several apply. The two URL checks also shorten the URL the caller holds, through the
 * validators in urls.cpp.
 */
#include "installer/engine/step_checks.h"

#include "installer/engine/messages.h"
#include "installer/port/trusted_path.h"
#include "os/path.h"

namespace installer::engine {

std::optional<std::string> check_new_alias(std::string& alias_url, std::string_view install_dir,
                                           const std::vector<ServerRoot>& roots) {
  // is_valid_alias_url has already dropped one trailing "/" from alias_url, so "/Shop/" is
  // compared with the roots as "/Shop".
  if (!is_valid_alias_url(alias_url)) return kInvalidAliasUrl;
  if (!alias_is_new(roots, alias_url, install_dir)) return kAliasExists;
  return std::nullopt;
}

std::optional<std::string> check_new_cgi(std::string& cgi_url, std::string_view cgi_path, bool roots_read,
                                         const std::vector<ServerRoot>& roots) {
  // Tested before the URL loses its slash, so "/" passes here and then fails as malformed.
  if (cgi_url.empty() || cgi_path.empty()) return kCgiFieldsEmpty;
  if (!is_valid_cgi_url(cgi_url)) return kInvalidCgiUrl;
  if (!cgi_is_new(roots_read, roots, cgi_url, cgi_path)) return kCgiExists;
  return std::nullopt;
}

std::optional<std::string> extract_failure(int result, std::string_view install_dir) {
  switch (result) {
    // The cases follow UnpackResult in steps.h: 1 kTargetNotWritable, 2 kTargetMissing, 3
    // kUnpackFailed; 0 and any other value give nothing.
    case 1:
      return no_extract_privileges(install_dir);
    case 2:
      return directory_not_exists(install_dir);
    case 3:
      return kCantUnzip;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> program_request_failure(int result, std::string_view socket_library) {
  switch (result) {
    case 1:
      return socket_library_not_loaded(socket_library);
    case 2:
      return kCgiDoesNotWork;
    case 3:
      return kCantConnect;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> config_failure(RewriteResult sample, RewriteResult second_sample) {
  // Tested before kConfigNotUpdated, so one rewrite without keys and one not updated give
  // kBadConfig.
  if (sample == kConfigWithoutKeys || second_sample == kConfigWithoutKeys) return kBadConfig;
  if (sample == kConfigNotUpdated || second_sample == kConfigNotUpdated) return kCantUpdateConfig;
  return std::nullopt;
}

std::optional<std::string> check_safe_directory(std::string_view directory) {
  std::optional<std::string> host_path = os::host_path(directory);
  // A path host_path cannot convert gets this text; the test uses a 600-character name.
  if (!host_path) return std::string(directory) + ": the path is too long";
  port::TrustedOpen opened = port::open_trusted_directory(*host_path);
  if (opened) return std::nullopt;
  return opened.refusal;
}

}  // namespace installer::engine
