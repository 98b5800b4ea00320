// The encrypted mail text: a template rendered, encrypted for the merchant's
// key and armoured, sent line by line.
//
// `encrypt_mail` puts the armoured message onto `text` (the mail text of the
// SMTP dialogue) with send_file_lines and removes its work file; with an
// empty `user_id` it does nothing at all.
//
// `prepare_encrypted_mail` does nothing and returns nothing when `user_id` is
// empty. Otherwise, with the database directory (which ends in a path
// separator) as the work directory and "pubring.pgp" and "randseed.bin" in
// it, it renders the rest of `source` with `variables` into a text work file,
// makes its literal packet, encrypts that for `user_id` and armours the
// result into a text work file, whose name it returns; the caller sends it
// and removes it with remove_work_file. Each step removes the work file
// before it. A step that fails has printed why; the other work files are
// removed and the run ends with status 0, so that no mail goes out; so does
// a rendered text longer than TRADEWELL_MAX_MAIL_BYTES (limits.h), with "Mail
// text is longer than <n> bytes", its rendering stopped there. When the
// armour needs more lines per part, "value for "armorlines" is too low,
// using <n>" is printed.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "shop/template/line_sink.h"
#include "shop/template/var_list.h"

void encrypt_mail(std::string_view database_dir, LineSink& text, std::string_view user_id, std::FILE* source,
                  const VarList& variables);

namespace pgp {

std::optional<std::string> prepare_encrypted_mail(std::string_view database_dir, std::string_view user_id,
                                                  std::FILE* source, const VarList& variables);

}  // namespace pgp
