#include "shop/shopdb/database.h"

#include <array>
#include <cstdio>
#include <vector>

#include "shop/dbf/fields.h"
#include "shop/dbf/records.h"
#include "shop/front/log.h"
#include "shop/front/paths.h"
#include "shop/port/file.h"
#include "shop/port/file_lock.h"
#include "shop/port/process.h"
#include "shop/shopdb/layout.h"

namespace {

// The longest name joined to the directory here ("writetest"). Paths are cut
// to kPathMaxChars characters, so in a longer directory a cut name would
// empty or remove some other file.
constexpr std::size_t kLongestFileName = 9;

// The handles in the order of shop_tables().
std::array<std::unique_ptr<DbfTable>*, 5> tables_of(ShopDatabase& database) {
  return {&database.users, &database.user_values, &database.orders, &database.order_values, &database.info};
}

[[noreturn]] void refuse(const char* answer, const std::string& subject) {
  std::printf(answer, subject.c_str());
  port::end_process(-1);
}

[[noreturn]] void refuse_lock_file(const char* answer, const std::string& lock_path) {
  log_error("INTERNAL", "File '%s' is not writable.", lock_path.c_str());
  refuse(answer, lock_path);
}

std::unique_ptr<std::FILE, CloseFile> lock_database(const std::string& lock_path) {
  std::unique_ptr<std::FILE, CloseFile> lock(port::open_file(lock_path, "rb"));
  if (!lock) refuse_lock_file("Could not read from file '%s'. Please check permissions.\n", lock_path);
  if (!port::try_lock_file_for(lock.get(), kDatabaseLockWaitSeconds * 1000)) {
    log_error("INTERNAL", "failed. File '%s' stayed locked for %d seconds.", lock_path.c_str(),
              kDatabaseLockWaitSeconds);
    std::printf("Could not lock file '%s' within %d seconds. Please try again later.\n", lock_path.c_str(),
                kDatabaseLockWaitSeconds);
    port::end_process(-1);
  }
  return lock;
}

// A table to create: one that does not exist, or an empty file that a
// creation which never finished left behind. The exclusive create ("x") makes
// sure that an existing file is never emptied; a table that exists but cannot
// be read is left for the open to report.
bool table_missing(const std::string& dir, std::string_view file_name) {
  std::FILE* file = port::open_file(join_path(dir, file_name), "rb");
  if (!file) return can_open(dir, file_name, "wbx") == 1;
  bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  return empty;
}

void create_table(const std::string& dir, const TableLayout& layout) {
  std::unique_ptr<DbfTable> table = dbfcreate_in(dir, layout.file_name);
  for (const FieldLayout& field : layout.fields)
    add_field(table.get(), field.name, field.type, field.length, field.decimals);
  if (layout.file_name == "info.dbf") {
    alloc_buffers(table.get());
    appendrec(table.get());
    bPF(table.get(), "admpwd", "");
    writerec(table.get());
  }
  dbfclose(table.get());
}

void create_missing_tables(const std::string& dir) {
  std::vector<const TableLayout*> missing;
  for (const TableLayout& layout : shop_tables())
    if (table_missing(dir, layout.file_name)) missing.push_back(&layout);
  if (missing.empty()) return;
  const bool whole_database = missing.size() == shop_tables().size();
  if (whole_database) log_access("INIT", "CREATING NEW DATABASE IN: %s", dir.c_str());
  for (const TableLayout* layout : missing) {
    create_table(dir, *layout);
    if (!whole_database)
      log_error("INTERNAL", "Table '%s' was missing and was created empty.",
                join_path(dir, layout->file_name).c_str());
  }
  if (whole_database) log_access("INIT", "DATABASE IN %s WAS SUCCESSFULLY CREATED", dir.c_str());
}

}  // namespace

ShopDatabase open_database(const std::string& database_dir) {
  if (database_dir.size() + kLongestFileName > kPathMaxChars || !can_open(database_dir, "writetest", "w"))
    refuse("Could not write to directory '%s'. Might be it is not exists. Please check permissions.\n",
           database_dir);
  port::remove_file(join_path(database_dir, "writetest"));

  const std::string lock_path = join_path(database_dir, "lockfile");
  if (!can_open(database_dir, "lockfile", "w"))
    refuse_lock_file("Could not write to file '%s'. Please check permissions.\n", lock_path);
  if (!can_open(database_dir, "lockfile", "r"))
    refuse_lock_file("Could not read from file '%s'. Please check permissions.\n", lock_path);

  ShopDatabase database;
  database.lock = lock_database(lock_path);
  create_missing_tables(database_dir);
  auto handles = tables_of(database);
  for (std::size_t i = 0; i < handles.size(); ++i)
    *handles[i] = dbfopen_in(database_dir, shop_tables()[i].file_name, kDbfUpdate);
  return database;
}

void close_database(ShopDatabase& database) {
  for (std::unique_ptr<DbfTable>* table : tables_of(database)) {
    dbfclose(table->get());
    table->reset();
  }
  database.lock.reset();
}
