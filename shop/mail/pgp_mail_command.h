// The MAIL command with both mail types: "plain", the rendered template as
// the mail text, and "pgp", the text encrypted for the merchant's public key
// (encrypted_sender.h). Everything else is mail_command's (mail_command.h).
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_mail_with_pgp(Request& request, Reply& reply);

}  // namespace shop
