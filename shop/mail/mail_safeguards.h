// Optional limits on where a MAIL request may send, set by the merchant in
// the environment that the web server gives the program:
//
//   TRADEWELL_MAIL_SERVERS     the SMTP servers a request may name, as
//                              "host" or "host:port" ("[address]:port" for
//                              IPv6); a missing port means 25 on both sides;
//                              hosts compare without regard to case, as text
//                              (no name is resolved)
//   TRADEWELL_MAIL_RECIPIENTS  the domains a recipient may have; each address
//                              of the recipient line must be a plain
//                              local@domain whose domain is on the list
//                              exactly (case aside): a subdomain is not
//
// Entries are separated by commas, blanks or tabs, in any mix. An unset
// variable sets no limit; a variable that is set but holds no entry allows
// nothing. The recipient line may hold several addresses separated by
// commas; every one must pass.
//
// `mail_refusal` gives the answer line for a mail that breaks a limit
// ("SMTP server not allowed: <server>" or "Recipient not allowed:
// <recipient>"), or nothing when it may go.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shop/mail/server_address.h"
#include "shop/mail/smtp_client.h"

namespace shop {

struct MailSafeguards {
  std::optional<std::vector<ServerAddress>> servers;
  std::optional<std::vector<std::string>> recipient_domains;
};

MailSafeguards mail_safeguards();
std::optional<std::string> mail_refusal(const MailSafeguards& safeguards, const OutgoingMail& mail);

}  // namespace shop
