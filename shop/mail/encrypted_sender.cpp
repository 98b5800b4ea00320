/*
 * Sends a mail through the SMTP dialogue of smtp_send, with the text made by encrypt_mail instead
 * of a plain rendering. The content type is rewritten first so that armoured text is not announced
 * as HTML.
 */
#include "shop/mail/encrypted_sender.h"

#include "shop/mail/mail_encryption.h"

namespace shop {

std::string encrypted_content_type(std::string_view content_type) {
  std::string type(content_type);
  // Only the first "html" is replaced and case matters: "text/html" becomes "text/plain", but
  // "TEXT/HTML" goes out unchanged.
  if (std::size_t at = type.find("html"); at != std::string::npos) type.replace(at, 4, "plain");
  return type;
}

MailOutcome smtp_send_encrypted(const VarList& variables, const std::string& database_dir, const OutgoingMail& mail,
                                const std::string& user_id, std::FILE* source, int timeout_seconds) {
  // The caller's mail is copied, so its content type stays as given.
  OutgoingMail encrypted = mail;
  encrypted.content_type = encrypted_content_type(mail.content_type);
  return smtp_send(
      encrypted, [&](LineSink& text) { return encrypt_mail(database_dir, text, user_id, source, variables); },
      timeout_seconds);
}

}  // namespace shop
