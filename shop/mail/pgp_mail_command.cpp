/*
 * Registers the plain and pgp mail types with the shared MAIL command handler.
 */
#include "shop/mail/pgp_mail_command.h"

#include "shop/mail/encrypted_sender.h"
#include "shop/mail/mail_command.h"

namespace shop {

namespace {

// Passes the request's variables, database directory and output stream to the encrypting sender.
MailOutcome send_pgp_mail(const MailRequest& mail, Request& request) {
  return smtp_send_encrypted(mail.variables, request.database_dir(), mail.mail, mail.user_id, request.stream());
}

const MailType kMailTypes[] = {
    {"plain", send_plain_mail},
    {"pgp", send_pgp_mail},
};

}  // namespace

void cmd_mail_with_pgp(Request& request, Reply& reply) { mail_command(request, reply, kMailTypes); }

}  // namespace shop
