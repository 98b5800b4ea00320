// The encrypted mail text: a template rendered, encrypted for the merchant's
// key and armoured, sent line by line.
//
// `encrypt_mail` puts the armoured message onto `text` (the mail text of the
// SMTP dialogue) with send_file_lines and removes its work file; with an
// empty `user_id` it does nothing at all. It returns the text whole with the
// notes gathered on the way, or abandoned after a failure, with the notes
// that tell why: no mail may go out then.
//
// `prepare_encrypted_mail` does nothing and returns nothing when `user_id` is
// empty. Otherwise, with the database directory (which ends in a path
// separator) as the work directory and "pubring.pgp" and "randseed.bin" in
// it, it renders the rest of `source` with `variables` into a text work file,
// makes its literal packet, encrypts that for `user_id` and armours the
// result into a text work file, whose name it returns; the caller sends it and
// removes it with remove_work_file. Each step removes the work file before it.
// The notes hold, in order, the encryption's (encrypt.h) and "value for
// "armorlines" is too low, using <n>" when the armour needs more lines per
// part. A step that fails adds why to the notes (work_file.h, literal_file.h,
// encrypt.h, "File write error." for the rendered text), removes the work
// files and marks the result failed; so does a rendered text longer than
// TRADEWELL_MAX_MAIL_BYTES (limits.h), with "Mail text is longer than <n>
// bytes", its rendering stopped there.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "shop/mail/smtp_client.h"
#include "shop/template/line_sink.h"
#include "shop/template/var_list.h"

namespace shop {

WrittenText encrypt_mail(std::string_view database_dir, LineSink& text, std::string_view user_id, std::FILE* source,
                         const VarList& variables);

struct EncryptedMailFile {
  std::optional<std::string> armoured;  // the work file's name
  std::string notes;
  bool failed = false;
};

EncryptedMailFile prepare_encrypted_mail(std::string_view database_dir, std::string_view user_id, std::FILE* source,
                                         const VarList& variables);

}  // namespace shop
