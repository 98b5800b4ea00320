/*
 * Turns a template into an armoured encrypted message through a chain of work files in the
 * database directory: rendered text, literal packet, ciphertext, then armour. Each stage deletes
 * the previous stage's file once it is consumed, and every failure path removes what is still
 * open. Only the final armoured file survives, for encrypt_mail to send and delete. Notes
 * accumulate along the way and are returned on success or failure. One random pool serves the
 * whole process; it is stirred from the clock before each message and cleared after each
 * encryption.
 */
#include "shop/mail/mail_encryption.h"

#include "base/paths.h"
#include "primitives/wipe.h"
#include "shop/common/limits.h"
#include "shop/crypt/armour.h"
#include "shop/crypt/encrypt.h"
#include "shop/crypt/literal_file.h"
#include "shop/crypt/random_pool.h"
#include "shop/crypt/work_file.h"
#include "shop/mail/send_file_lines.h"
#include "shop/template/line_sink.h"
#include "shop/template/render.h"

namespace shop {

namespace {

// A function-local static, built on first use and shared by every mail the process encrypts.
RandomPool& run_pool() {
  static RandomPool pool;
  return pool;
}

std::string read_work_file(std::FILE* file) {
  std::string bytes;
  // The cipher file was just written, so its position is at the end; rewinding makes the read
  // start at the first byte.
  std::rewind(file);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

void close_and_remove(const WorkFile& file) {
  std::fclose(file.file);
  remove_work_file(file.name);
}

// The notes so far and why the step failed; its work files are gone.
EncryptedMailFile failure(std::string notes, const std::string& why) {
  // Leaves armoured empty and failed true; callers remove their work files before calling this.
  return {std::nullopt, std::move(notes) + why, true};
}

// The rendered text in a text work file, or nothing after its failure note.
std::optional<WorkFile> render_to_work_file(std::string_view database_dir, std::FILE* source, const VarList& variables,
                                            std::string& notes) {
  NewWorkFile rendered = create_work_file(database_dir, true);
  if (!rendered.file) {
    notes += rendered.refusal;
    return std::nullopt;
  }
  FileSink sink(rendered.file->file);
  const std::size_t max_text_bytes = request_limits().mail_bytes;
  // A false result means the byte limit was reached and rendering stopped, which is reported below
  // as too long rather than as a write error.
  const bool whole = render_template(source, sink, variables, max_text_bytes);
  const bool written = whole && std::fflush(rendered.file->file) == 0 && !std::ferror(rendered.file->file);
  // The file is closed either way; on success only the returned name stays usable, and later steps
  // open it by name.
  std::fclose(rendered.file->file);
  if (written) return rendered.file;
  remove_work_file(rendered.file->name);
  notes += whole ? "File write error.\n" : "Mail text is longer than " + std::to_string(max_text_bytes) + " bytes\n";
  return std::nullopt;
}

}  // namespace

EncryptedMailFile prepare_encrypted_mail(std::string_view database_dir, std::string_view user_id, std::FILE* source,
                                         const VarList& variables) {
  // Returns the default result, not failed and with no file, so encrypt_mail sends nothing yet
  // counts the text as whole.
  if (user_id.empty()) return {};
  RandomPool& pool = run_pool();
  pool_stir_clock(pool);
  const std::string ring_path = base::join_path(database_dir, "pubring.pgp");
  const std::string seed_path = base::join_path(database_dir, "randseed.bin");

  std::string notes;
  std::optional<WorkFile> rendered = render_to_work_file(database_dir, source, variables, notes);
  if (!rendered) return failure(notes, "");

  NewWorkFile literal = create_work_file(database_dir, false);
  if (!literal.file) {
    remove_work_file(rendered->name);
    return failure(notes, literal.refusal);
  }
  std::optional<std::string> literal_failure = write_literal_file(rendered->name, literal.file->file);
  // The rendered text is removed whether or not the literal packet was written.
  remove_work_file(rendered->name);
  if (literal_failure) {
    close_and_remove(*literal.file);
    return failure(notes, *literal_failure);
  }

  NewWorkFile cipher = create_work_file(database_dir, false);
  if (!cipher.file) {
    close_and_remove(*literal.file);
    return failure(notes, cipher.refusal);
  }
  Encryption encryption = encrypt_for_user(literal.file->file, cipher.file->file, ring_path, seed_path, user_id, pool);
  // The pool is cleared right after the one encryption that uses it, even if that encryption
  // failed.
  pool_clear(pool);
  close_and_remove(*literal.file);
  // The encryption's notes are appended before its end is checked, so a failure still reports
  // them.
  notes += encryption.notes;
  if (encryption.end != EncryptionEnd::kEncrypted) {
    close_and_remove(*cipher.file);
    return failure(notes, "");
  }

  std::string message = read_work_file(cipher.file->file);
  close_and_remove(*cipher.file);
  Armour armour = armour_message(message);
  // The plain ciphertext copy is wiped once the armour holds it.
  primitives::wipe(message);
  // A nonzero count means the armour raised the lines per part to that value.
  if (armour.raised_lines_per_part)
    notes += "value for \"armorlines\" is too low, using " + std::to_string(armour.raised_lines_per_part) + "\n";

  NewWorkFile armoured = create_work_file(database_dir, true);
  if (!armoured.file) return failure(notes, armoured.refusal);
  const bool ok = std::fwrite(armour.text.data(), 1, armour.text.size(), armoured.file->file) == armour.text.size() &&
                  std::fflush(armoured.file->file) == 0;
  std::fclose(armoured.file->file);
  if (!ok) {
    remove_work_file(armoured.file->name);
    return failure(notes, "Should not by there\n");
  }
  // The caller owns this file and must remove it after sending.
  return {armoured.file->name, notes, false};
}

WrittenText encrypt_mail(std::string_view database_dir, LineSink& text, std::string_view user_id, std::FILE* source,
                         const VarList& variables) {
  EncryptedMailFile prepared = prepare_encrypted_mail(database_dir, user_id, source, variables);
  // A failed preparation abandons the text, so the dialogue discards the mail.
  if (prepared.failed) return {TextEnd::kAbandoned, std::move(prepared.notes)};
  if (prepared.armoured) {
    std::optional<std::string> unsent = send_file_lines(*prepared.armoured, text);
    remove_work_file(*prepared.armoured);
    // A note from send_file_lines is appended, but the text still counts as whole.
    prepared.notes += unsent.value_or("");
  }
  return {TextEnd::kWhole, std::move(prepared.notes)};
}

}  // namespace shop
