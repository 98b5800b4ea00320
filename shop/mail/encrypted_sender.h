// Delivery of one mail whose text is encrypted for the merchant's key.
//
// `smtp_send_encrypted` runs the SMTP dialogue of smtp_send (smtp_client.h)
// with the mail's content type changed at its first "html" to "plain" (so
// "text/html; charset=x" goes out as "text/plain; charset=x"; a type without
// "html" goes out as it is). The mail text is what encrypt_mail
// (mail_encryption.h) puts out for `user_id`: the rest of `source` rendered
// with `variables`, encrypted and armoured; nothing with an empty `user_id`.
// The outcome is that of the dialogue, its answer led by the encryption's
// notes. A failure of the encryption abandons the mail in the DATA phase,
// before the final ".", so that the server discards it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "shop/mail/smtp_client.h"
#include "shop/template/var_list.h"

namespace shop {

std::string encrypted_content_type(std::string_view content_type);

MailOutcome smtp_send_encrypted(const VarList& variables, const std::string& database_dir, const OutgoingMail& mail,
                                const std::string& user_id, std::FILE* source,
                                int timeout_seconds = kSmtpTimeoutSeconds);

}  // namespace shop
