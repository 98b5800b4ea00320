/*
 * Reads the MAIL request's header lines into a MailRequest and checks them against the merchant's
 * safeguards. It then dispatches to the matching sender from the given type table, writes the
 * outcome's answer to the reply and logs according to how the send ended. The template is never
 * read here; only the chosen sender consumes the rest of the request, so a refused or unknown mail
 * leaves it untouched.
 */
#include "shop/mail/mail_command.h"

#include <optional>
#include <string_view>

#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "shop/mail/mail_safeguards.h"

namespace shop {

namespace {

// A missing line reads as empty, which also ends the name/value loop below at the end of input.
std::string request_line(Request& request) { return request.next_long_line().value_or(""); }

MailRequest read_mail_request(Request& request) {
  MailRequest mail;
  mail.type = request_line(request);
  mail.mail.server = single_line(request_line(request));
  mail.mail.content_type = single_line(request_line(request));
  mail.mail.recipient = single_line(request_line(request));
  mail.mail.subject = single_line(request_line(request));
  mail.mail.sender = single_line(request_line(request));
  mail.user_id = single_line(request_line(request));
  for (;;) {
    std::string name = request_line(request);
    if (name.empty()) break;
    // Values are stored as read, without single_line, and a missing value reads as empty.
    var_add(mail.variables, name, request_line(request));
  }
  return mail;
}

}  // namespace

MailOutcome send_plain_mail(const MailRequest& mail, Request& request) {
  return smtp_send_plain(mail.variables, mail.mail, request.stream(), request_limits().mail_bytes);
}

void mail_command(Request& request, Reply& reply, std::span<const MailType> types) {
  const MailRequest mail = read_mail_request(request);
  const MailType* type = nullptr;
  for (const MailType& known : types) {
    if (mail.type == known.name) {
      type = &known;
      break;
    }
  }
  // Refusals and unknown types leave the outcome's end at its default, which the tests expect to
  // be logged as a failure.
  MailOutcome outcome;
  if (std::optional<std::string> refusal = mail_refusal(mail_safeguards(), mail.mail)) {
    outcome.answer = refusal->c_str();
  } else if (type) {
    outcome = type->send(mail, request);
  } else {
    outcome.answer = std::string("Unknown mail type: '") + mail.type.c_str() + "'\n";
  }
  reply.write(outcome.answer);
  if (outcome.end == MailEnd::kSent) {
    log_access("MAIL", "Mail sent to %s", mail.mail.recipient.c_str());
    reply.write("Ok\n");
  } else if (outcome.end == MailEnd::kFailed) {
    log_error("MAIL", "to %s failed.", mail.mail.recipient.c_str());
  }
}

}  // namespace shop
