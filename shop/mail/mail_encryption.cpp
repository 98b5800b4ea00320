#include "shop/mail/mail_encryption.h"

#include "shop/common/limits.h"
#include "base/paths.h"
#include "shop/crypt/armour.h"
#include "shop/crypt/encrypt.h"
#include "shop/crypt/literal_file.h"
#include "shop/crypt/random_pool.h"
#include "shop/crypt/work_file.h"
#include "shop/mail/send_file_lines.h"
#include "os/process.h"
#include "primitives/wipe.h"
#include "shop/template/line_sink.h"
#include "shop/template/render.h"

namespace pgp {
namespace {

RandomPool& run_pool() {
  static RandomPool pool;
  return pool;
}

// Work files still there are removed on the way out.
[[noreturn]] void end_run() { os::end_process(0); }

std::string read_work_file(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

}  // namespace

std::optional<std::string> prepare_encrypted_mail(std::string_view database_dir, std::string_view user_id,
                                                  std::FILE* source, const VarList& variables) {
  if (user_id.empty()) return std::nullopt;
  RandomPool& pool = run_pool();
  pool_stir_clock(pool);
  const std::string ring_path = join_path(database_dir, "pubring.pgp");
  const std::string seed_path = join_path(database_dir, "randseed.bin");

  WorkFile rendered = create_work_file(database_dir, true);
  FileSink sink(rendered.file);
  const std::size_t max_text_bytes = request_limits().mail_bytes;
  if (!render_template(source, sink, variables, max_text_bytes)) {
    std::fclose(rendered.file);
    std::printf("Mail text is longer than %zu bytes\n", max_text_bytes);
    end_run();
  }
  bool written = std::fflush(rendered.file) == 0 && !std::ferror(rendered.file);
  std::fclose(rendered.file);
  if (!written) {
    std::printf("File write error.\n");
    end_run();
  }

  WorkFile literal = create_work_file(database_dir, false);
  bool ok = write_literal_file(rendered.name, literal.file);
  remove_work_file(rendered.name);
  if (!ok) end_run();

  WorkFile cipher = create_work_file(database_dir, false);
  ok = encrypt_for_user(literal.file, cipher.file, ring_path, seed_path, user_id, pool);
  pool_clear(pool);
  std::fclose(literal.file);
  remove_work_file(literal.name);
  if (!ok) end_run();

  std::string message = read_work_file(cipher.file);
  std::fclose(cipher.file);
  remove_work_file(cipher.name);
  Armour armour = armour_message(message);
  wipe(message);
  if (armour.raised_lines_per_part)
    std::printf("value for \"armorlines\" is too low, using %d\n", armour.raised_lines_per_part);

  WorkFile armoured = create_work_file(database_dir, true);
  ok = std::fwrite(armour.text.data(), 1, armour.text.size(), armoured.file) == armour.text.size() &&
       std::fflush(armoured.file) == 0;
  std::fclose(armoured.file);
  if (!ok) {
    std::printf("Should not by there\n");
    end_run();
  }
  return armoured.name;
}

}  // namespace pgp

void encrypt_mail(std::string_view database_dir, LineSink& text, std::string_view user_id, std::FILE* source,
                  const VarList& variables) {
  std::optional<std::string> armoured = pgp::prepare_encrypted_mail(database_dir, user_id, source, variables);
  if (!armoured) return;
  send_file_lines(*armoured, text);
  pgp::remove_work_file(*armoured);
}
