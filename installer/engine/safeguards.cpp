/*
 * Builds the three environment settings that guard the shop program's URL from the installation
 * directory, the merchant's address and the text of each shop configuration. config_values scans
 * one configuration for every value of a key. default_safeguards passes those values through
 * fits_server_list and address_domain, drops repeats with add_once so the first occurrence fixes
 * the order, and joins each list with ", ".
 */
#include "installer/engine/safeguards.h"

#include <algorithm>
#include <string_view>

#include "base/ascii.h"
#include "base/trimmed.h"

namespace installer::engine {

namespace {

std::vector<std::string> config_values(const std::string& config_text, std::string_view name) {
  std::vector<std::string> values;
  std::string_view rest = config_text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack a newline; npos then ends the scan after that line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::size_t equals = line.find('=');
    // A line with no "=" is skipped before the comment test, and a line such as "# MAIL_SERVER =
    // x" is skipped as a comment.
    if (equals == std::string_view::npos || base::trimmed(line).substr(0, 1) == "#") continue;
    if (base::trimmed(line.substr(0, equals)) == name) values.emplace_back(base::trimmed(line.substr(equals + 1)));
  }
  return values;
}

// Empty items, such as a domain that address_domain refused, are dropped, and so are exact
// repeats.
void add_once(std::vector<std::string>& list, std::string item) {
  if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// The lower-case domain of a plain local@domain address, or "".
std::string address_domain(std::string_view text) {
  const std::string address(base::trimmed(text));
  std::size_t at = address.rfind('@');
  // Splits at the last "@" and needs text on both sides, so "@x", "x@" and "nobody" all give "".
  if (at == std::string::npos || at == 0 || at + 1 == address.size()) return {};
  std::string domain;
  for (char c : std::string_view(address).substr(at + 1)) {
    // One bad character refuses the whole domain: "x@bad_domain!" gives "" at the underscore.
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '-' && c != '.') return {};
    domain += base::ascii_lower(c);
  }
  return domain;
}

bool fits_server_list(std::string_view server) {
  return !server.empty() && std::none_of(server.begin(), server.end(), [](char c) {
    // Spaces, control bytes, commas and DEL are refused because the list is joined with ", ". For
    // example, "two words" is passed over.
    return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == 0x7f;
  });
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  // Items are never empty here, so an empty text can only mean the first item, which gets no
  // leading separator.
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

std::optional<std::string> config_value(const std::string& config_text, const std::string& name) {
  std::vector<std::string> values = config_values(config_text, name);
  if (values.empty()) return std::nullopt;
  return values.front();
}

Environment default_safeguards(const std::string& install_dir, const std::string& merchant_email,
                               const std::vector<std::string>& shop_configs) {
  std::vector<std::string> servers;
  std::vector<std::string> domains;
  add_once(domains, address_domain(merchant_email));
  for (const std::string& config : shop_configs) {
    for (const std::string& server : config_values(config, "MAIL_SERVER"))
      if (fits_server_list(server)) add_once(servers, server);
    for (const std::string& line : config_values(config, "MAIL_TO")) {
      std::string_view rest = line;
      while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        add_once(domains, address_domain(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
  }
  return {{"TRADEWELL_DATABASE_ROOT", install_dir},
          {"TRADEWELL_MAIL_SERVERS", joined(servers)},
          {"TRADEWELL_MAIL_RECIPIENTS", joined(domains)}};
}

}  // namespace installer::engine
