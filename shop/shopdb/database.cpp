#include "shop/shopdb/database.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "base/paths.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "dbf/table.h"
#include "os/file.h"
#include "os/file_lock.h"
#include "os/file_replacement.h"
#include "os/glusterfs_caches.h"
#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "shop/front/database_root.h"
#include "shop/shopdb/layout.h"
#include "shop/shopdb/undo_journal.h"

namespace shop {

namespace {

// The longest name joined to the directory here ("writetest"; the tables'
// temporary names are no longer). A directory too long for it is refused
// before anything is made in it, so that no table is created while another
// could not be.
constexpr std::size_t kLongestFileName = 9;

// The handles in the order of shop_tables().
std::array<dbf::TablePtr*, 5> tables_of(ShopDatabase& database) {
  return {&database.users, &database.user_values, &database.orders, &database.order_values, &database.info};
}

// A run that cannot use the database ends with this status.
constexpr int kRefusedStatus = -1;

// The write test: "writetest" is created and removed again. Runs make it
// under the lock, so that runs of several web servers that share the
// directory never meet on the name (the file one run just found removed by
// another before it opens it).
bool directory_takes_files(const std::string& dir) {
  if (!base::can_open(dir, "writetest", "w")) return false;
  os::remove_file(base::join_path(dir, "writetest"));
  return true;
}

// A lock file that cannot be used in a directory that takes no file is the
// directory's fault, and answered as such.
[[noreturn]] void refuse_lock_file(const char* verb, const std::string& dir, const std::string& lock_path) {
  if (!directory_takes_files(dir)) refuse_unwritable_directory(dir);
  log_error("INTERNAL", "File '%s' is not writable.", lock_path.c_str());
  base::end_run(std::string("Could not ") + verb + " file '" + lock_path + "'. Please check permissions.",
                kRefusedStatus);
}

std::unique_ptr<std::FILE, CloseFile> lock_database(const std::string& dir) {
  const std::string lock_path = base::join_path(dir, "lockfile");
  if (!base::can_open(dir, "lockfile", "w")) refuse_lock_file("write to", dir, lock_path);
  std::unique_ptr<std::FILE, CloseFile> lock(os::open_file(lock_path, "rb"));
  if (!lock) refuse_lock_file("read from", dir, lock_path);
  const int wait_seconds = request_limits().lock_wait_seconds;
  std::string why_not;
  switch (os::try_lock_file_for(lock.get(), wait_seconds * 1000)) {
    case os::LockResult::kLocked:
      return lock;
    case os::LockResult::kTimedOut:
      log_error("INTERNAL", "failed. File '%s' stayed locked for %d seconds.", lock_path.c_str(), wait_seconds);
      why_not = " within " + std::to_string(wait_seconds) + " seconds";
      break;
    case os::LockResult::kRefused: {
      const std::string reason = std::strerror(errno);
      log_error("INTERNAL", "failed. File '%s' could not be locked: %s.", lock_path.c_str(), reason.c_str());
      why_not = ": " + reason;
      break;
    }
  }
  base::end_run("Could not lock file '" + lock_path + "'" + why_not + ". Please try again later.", kRefusedStatus);
}

// Caches of a shared volume's client that answer in the volume's place would
// let this run read tables older than another web server's last change.
void refuse_caches_that_hide_changes(const std::string& dir) {
  const std::vector<std::string> caches = os::glusterfs_caches_on(dir);
  if (caches.empty()) return;
  std::string names;
  for (const std::string& cache : caches) names += (names.empty() ? "" : ", ") + cache;
  log_error("INTERNAL", "failed. The GlusterFS mount of '%s' caches what other clients change: %s.", dir.c_str(),
            names.c_str());
  base::end_run("Could not use directory '" + dir + "': its GlusterFS mount caches what other web servers change (" +
                    names + "). Please turn these caches off.",
                kRefusedStatus);
}

// A table to create: one that does not exist, or an empty file (as a creation
// by an earlier version that never finished left behind). A table that exists
// but cannot be read is left for the open to report.
bool table_missing(const std::string& dir, std::string_view file_name) {
  const std::string path = base::join_path(dir, file_name);
  std::FILE* file = os::open_file(path, "rb");
  if (!file) return !os::file_exists(path);
  bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  return empty;
}

// The table is written whole under its temporary name, on the disk, and only
// then renamed into place (and the rename made durable), so that a run that
// ends at any point leaves the table either absent or whole. Temporaries are
// made only under the lock, so one found here is a dead run's: its table is
// still missing, and the temporary is replaced.
void create_table(const std::string& dir, const TableLayout& layout) {
  const std::string temporary = base::join_path(dir, layout.temporary_name);
  os::remove_file(temporary);
  dbf::TablePtr table = dbf::create_table_in(dir, layout.temporary_name);
  for (const FieldLayout& field : layout.fields)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  if (layout.file_name == "info.dbf") {
    dbf::alloc_buffers(table.get());
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "admpwd", "");
    dbf::write_record(table.get());
  }
  dbf::close_table(table.get());
  if (!os::put_in_place(dir, std::string(layout.temporary_name), std::string(layout.file_name)))
    fatalf("Couldn't create/open file %s with mode %s", base::join_path(dir, layout.file_name).c_str(), "w+b");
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
                base::join_path(dir, layout->file_name).c_str());
  }
  if (whole_database) log_access("INIT", "DATABASE IN %s WAS SUCCESSFULLY CREATED", dir.c_str());
}

// A command commits the rows that a row points to before that row (see
// ~ShopDatabase), so a run that ended between the two commits leaves counted
// item lines or pairs at the end of their table under the number that the
// parent table's record count gives out next: rows of an order or customer
// that was never stored. They are forgotten before anything reads or appends,
// so that the next order or customer of that number does not inherit them.
void forget_unfinished_rows(dbf::Table* rows, const dbf::Table* parents) {
  const int unstored_number = dbf::record_count(parents);
  int kept = dbf::record_count(rows);
  while (kept > 0) {
    dbf::go_to_record(rows, kept - 1);
    if (!dbf::on_record(rows) || !dbf::int_equals(rows, "id", unstored_number)) break;
    kept -= 1;
  }
  if (kept != dbf::record_count(rows)) dbf::truncate_records(rows, kept);
}

}  // namespace

ShopDatabase open_database(const std::string& database_dir) {
  if (database_dir.size() + kLongestFileName > base::kPathMaxChars) refuse_unwritable_directory(database_dir);
  refuse_caches_that_hide_changes(database_dir);

  ShopDatabase database;
  database.lock = lock_database(database_dir);
  if (!directory_takes_files(database_dir)) refuse_unwritable_directory(database_dir);
  undo_unfinished_change(database_dir);
  create_missing_tables(database_dir);
  auto handles = tables_of(database);
  for (std::size_t i = 0; i < handles.size(); ++i)
    *handles[i] = dbf::open_table_in(database_dir, shop_tables()[i].file_name, dbf::kForUpdate);
  forget_unfinished_rows(database.user_values.get(), database.users.get());
  forget_unfinished_rows(database.order_values.get(), database.orders.get());
  return database;
}

// Each close brings the table's new rows and then its header to the disk
// (table.h). Pairs are committed before their customer and item lines before
// their order, so a run that ends between two closes never leaves a counted
// customer or order without its rows. A database whose handles were moved on,
// or closed already, holds none and closes nothing.
void close_database(ShopDatabase& database) {
  for (dbf::TablePtr* table :
       {&database.user_values, &database.users, &database.order_values, &database.orders, &database.info}) {
    if (*table) dbf::close_table(table->get());
    table->reset();
  }
}

ShopDatabase::~ShopDatabase() {
  close_database(*this);
  lock.reset();
}

}  // namespace shop
