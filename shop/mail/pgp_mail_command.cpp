#include "shop/mail/pgp_mail_command.h"

#include "shop/mail/encrypted_sender.h"
#include "shop/mail/mail_command.h"

namespace {

MailOutcome send_pgp_mail(const MailRequest& request, const std::string& database_dir, std::FILE* template_source) {
  return smtp_send_encrypted(request.variables, database_dir, request.mail, request.user_id, template_source);
}

const MailType kMailTypes[] = {
    {"plain", send_plain_mail},
    {"pgp", send_pgp_mail},
};

}  // namespace

void cmd_mail_with_pgp(Request& request, Reply&) { mail_command(request.database_dir(), request.stream(), kMailTypes); }
