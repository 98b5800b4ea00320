/*
 * Reads the administrator password and checks or stores it for CHECKPWD and SETPWD. Each command
 * goes through a helper that opens the database and closes it on return, before the reply is
 * written. opens_admin decides every check: no record opens nothing, an empty stored password
 * opens everything, and otherwise the texts must match exactly.
 */
#include "shop/shopdb/admin_password.h"

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "shop/common/log.h"
#include "shop/shopdb/request_args.h"

namespace shop {

std::optional<std::string> admin_password(ShopDatabase& database) {
  dbf::Table* info = database.info.get();
  // An empty info table gives no password rather than an empty one.
  if (dbf::record_count(info) == 0) return std::nullopt;
  dbf::go_to_record(info, 0);
  return dbf::get_string(info, "admpwd");
}

namespace {

bool opens_admin(const std::optional<std::string>& stored, const std::string& given) {
  // For example, stored "" and given "x" gives true; stored "pw" and given "Pw" gives false; no
  // record gives false.
  return stored && (stored->empty() || *stored == given);
}

// The functions below own the database: it is closed when they return,
// before the command answers.
std::optional<std::string> stored_admin_password(const std::string& database_dir) {
  ShopDatabase database = open_database(database_dir);
  return admin_password(database);
}

// False, and nothing stored, when `current_password` does not open the
// administration.
bool store_admin_password(const std::string& database_dir, const std::string& new_password,
                          const std::string& current_password) {
  ShopDatabase database = open_database(database_dir);
  if (!opens_admin(admin_password(database), current_password)) return false;
  // The write goes to the current record, which admin_password just moved to record 0. A failed
  // check returns before anything is written.
  dbf::put_string(database.info.get(), "admpwd", new_password);
  dbf::write_record(database.info.get());
  return true;
}

}  // namespace

void cmd_checkpwd(Request& request, Reply& reply) {
  const std::string password = read_arg(request, kArgMaxChars);
  // A missing record and a wrong password get the same refusal.
  if (!opens_admin(stored_admin_password(request.database_dir()), password)) {
    log_access("CHECKPWD", "failed. Invalid password");
    log_error("CHECKPWD", "Admin password check failed");
    reply.write("Illegal password\n");
    return;
  }
  log_access("CHECKPWD", "Admin logon");
  reply.write("Ok\n");
}

void cmd_setpwd(Request& request, Reply& reply) {
  const std::string new_password = read_arg(request, kArgMaxChars);
  const std::string current_password = read_arg(request, kArgMaxChars);
  if (!store_admin_password(request.database_dir(), new_password, current_password)) {
    reply.write("Illegal password\n");
    log_access("SETPWD", "failed. Invalid password");
    log_error("SETPWD", "failed. Invalid password");
    return;
  }
  log_access("SETPWD", "succeded.");
  reply.write("Ok\n");
}

}  // namespace shop
