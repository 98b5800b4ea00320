/*
 * Decides whether a mail may be sent under limits read from the environment.
 * TRADEWELL_MAIL_SERVERS lists the allowed SMTP servers and TRADEWELL_MAIL_RECIPIENTS the allowed
 * recipient domains. An unset variable means no limit of that kind, while a set but empty one
 * allows nothing. mail_safeguards reads both variables on each call. mail_refusal checks the
 * server first, then every recipient, and answers the first refusal line.
 */
#include "shop/mail/mail_safeguards.h"

#include <algorithm>
#include <string_view>

#include "base/ascii.h"
#include "base/trimmed.h"
#include "os/process.h"

namespace shop {

namespace {

// Splits on any of the separators and drops empty pieces, so "a, b,,c" gives "a", "b" and "c", and
// an empty text gives nothing.
std::vector<std::string> split(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    if (end > at) parts.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

constexpr std::string_view kListSeparators = ", \t";

std::optional<std::vector<ServerAddress>> server_list() {
  std::optional<std::string> value = os::env_var("TRADEWELL_MAIL_SERVERS");
  if (!value) return std::nullopt;
  std::vector<ServerAddress> servers;
  for (const std::string& entry : split(*value, kListSeparators))
    if (std::optional<ServerAddress> address = parse_server_address(entry, kSmtpPort)) servers.push_back(*address);
  return servers;
}

std::optional<std::vector<std::string>> domain_list() {
  std::optional<std::string> value = os::env_var("TRADEWELL_MAIL_RECIPIENTS");
  if (!value) return std::nullopt;
  std::vector<std::string> domains;
  // Domains are upper-cased once here, so the comparisons below ignore case.
  for (const std::string& entry : split(*value, kListSeparators)) domains.push_back(base::ascii_upper(entry));
  return domains;
}

bool server_allowed(const std::vector<ServerAddress>& allowed, const std::string& server) {
  std::optional<ServerAddress> named = parse_server_address(single_line(server), kSmtpPort);
  if (!named) return false;
  for (const ServerAddress& entry : allowed)
    if (entry.port == named->port && base::ascii_upper(entry.host) == base::ascii_upper(named->host)) return true;
  return false;
}

// A plain address: one "@" between a local part and a domain, and nothing
// that could route the mail elsewhere or make it more than one address.
std::optional<std::string> plain_address_domain(std::string_view address) {
  // Blanks, brackets, quotes, list separators and routing characters disqualify the address
  // outright.
  if (address.find_first_of(" \t<>()[]\\\",;:%!") != std::string_view::npos) return std::nullopt;
  std::size_t at = address.find('@');
  // The address needs exactly one "@", neither first nor last, so "@x", "a@" and "a@b@c" all fail.
  if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos ||
      at + 1 == address.size())
    return std::nullopt;
  return base::ascii_upper(address.substr(at + 1));
}

bool recipients_allowed(const std::vector<std::string>& domains, const std::string& recipient) {
  std::vector<std::string> addresses;
  for (const std::string& part : split(single_line(recipient), ",")) {
    const std::string_view address = base::trimmed(part, base::kBlanks);
    if (!address.empty()) addresses.emplace_back(address);
  }
  // A recipient line with no addresses, such as "" or " , ", is refused.
  if (addresses.empty()) return false;
  for (const std::string& address : addresses) {
    std::optional<std::string> domain = plain_address_domain(address);
    if (!domain) return false;
    bool listed = false;
    // The whole domain must match, so listing "EXAMPLE.COM" does not admit "shop.example.com".
    for (const std::string& allowed : domains) listed = listed || allowed == *domain;
    if (!listed) return false;
  }
  return true;
}

}  // namespace

MailSafeguards mail_safeguards() { return {server_list(), domain_list()}; }

std::optional<std::string> mail_refusal(const MailSafeguards& safeguards, const OutgoingMail& mail) {
  // The refusal shows the server as single_line gives it.
  if (safeguards.servers && !server_allowed(*safeguards.servers, mail.server))
    return "SMTP server not allowed: " + single_line(mail.server) + "\n";
  if (safeguards.recipient_domains && !recipients_allowed(*safeguards.recipient_domains, mail.recipient))
    return "Recipient not allowed: " + single_line(mail.recipient) + "\n";
  return std::nullopt;
}

}  // namespace shop
