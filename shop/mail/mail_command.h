// The MAIL command: one mail whose envelope, values and template the request
// carries.
//
// Request lines after the command: mail type, SMTP server ("host" or
// "host:port"), content type, recipient, subject, sender, the recipient's
// user ID (for encrypted types), then name and value lines in pairs up to an
// empty or missing name line, then the template up to the end of input or
// the end mark. A missing line reads as empty; carriage returns inside lines
// 2 to 7 are removed.
//
// Every line up to the template is read first. A mail that breaks a limit the
// merchant set (mail_safeguards.h) is answered with its refusal line, sends
// nothing and leaves the template unread. Otherwise the type picks the sender
// from `types` (names compared exactly). An unknown type is answered
// "Unknown mail type: '<type>'" and leaves the template unread. A sent mail
// is logged as MAIL "Mail sent to <recipient>" and answered with the sender's
// notes and "Ok"; any failure is logged to the error log as MAIL "to
// <recipient> failed." and answered only with the sender's notes and failure
// line. A mail that its sender abandoned (pgp_mail_command.h) is answered with
// the sender's notes alone and logged nowhere.
//
// The lines come from `request`, the answer goes to `reply`. The command
// table's MAIL row passes the types it knows; `send_plain_mail` is the type
// "plain". A rendered text longer than TRADEWELL_MAX_MAIL_BYTES (limits.h) is
// not sent: "Mail text is longer than <n> bytes", and the dialogue ends before
// the mail is whole (smtp_client.h), so it counts as a failure.
#pragma once
#include <span>
#include <string>

#include "shop/front/reply.h"
#include "shop/front/request.h"
#include "shop/mail/smtp_client.h"
#include "shop/template/var_list.h"

namespace shop {

struct MailRequest {
  std::string type;
  OutgoingMail mail;
  std::string user_id;
  VarList variables;
};

// Sends the mail whose template is the rest of `request`: whether the server
// took it, and what the answer says.
using MailSender = MailOutcome (*)(const MailRequest& mail, Request& request);

struct MailType {
  const char* name;
  MailSender send;
};

// The type "plain": the rest of the template source, rendered, as the text.
MailOutcome send_plain_mail(const MailRequest& mail, Request& request);

void mail_command(Request& request, Reply& reply, std::span<const MailType> types);

}  // namespace shop
