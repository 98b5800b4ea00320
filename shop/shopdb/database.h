// The shop database of one directory: its five tables, open as one unit.
//
// `open_database` first checks the directory, and ends the run with status -1
// after one answer line when it fails:
//   the directory is too long for the names joined to it, or takes no new
//     file ("writetest" cannot be created) -> "Could not write to directory
//     '<dir>'. ..."
//   it lies on a GlusterFS mount whose client or kernel caches what other
//     clients change (glusterfs_caches.h) -> "Could not use directory
//     '<dir>': its GlusterFS mount caches what other web servers change
//     (<settings>). Please turn these caches off." (logged as INTERNAL)
//   "lockfile" not writable / not readable -> "Could not write to file '<path>'.
//     ..." / "Could not read from file '<path>'. ..." and the error-log line
//     INTERNAL "File '<path>' is not writable."
// Then it takes the exclusive lock on "lockfile", which keeps the runs that
// share the directory apart, also those of several web servers that mount it
// from one shared volume; a run that cannot have it within the lock wait of
// request_limits() (30 seconds unless configured, limits.h) answers
// "Could not lock file '<path>' within <n> seconds. ...", and one whose file
// system refuses the lock (a volume that lost its servers) answers "Could
// not lock file '<path>': <the system's reason>. Please try again later."
// (both logged as INTERNAL in the error log) and ends with status -1,
// touching no table. The write test runs under the lock, so that runs of
// several machines never meet on its name; a lock file that cannot be opened
// is answered as the directory's fault when the write test fails too.
// Under the lock it creates the tables that are missing: all five in a new
// directory (logged as INIT in the access log), only the missing ones in a
// directory that holds some (each logged as INTERNAL in the error log); an
// existing table is never emptied. Each is written whole under its temporary
// name (layout.h), brought to the disk and renamed into place, so that a run
// that ends anywhere leaves every table absent or whole; a temporary that a
// dead run left is replaced when its table is created. A rename that fails is
// "Couldn't create/open file <path> with mode w+b". Last it opens the five
// for update, and forgets the rows that a run which ended before its last
// close left at the end of "uval.dbf" or "oval.dbf" under the number that
// "user.dbf" or "ord.dbf" gives out next (rows of a customer or order that
// was never stored); the count drops at the close.
//
// Under the lock, before anything reads a table, a change that a run left
// half done is undone (undo_journal.h).
//
// The `ShopDatabase` that `open_database` returns owns the tables and the
// lock, and closes them when it goes, on every way out of its scope:
// `close_database` first, then the lock. `close_database` closes the
// tables (each close rewrites its header and brings what changed to the disk,
// table.h) in the order uval, user, oval, ord, info, pairs before their
// customer and item lines before their order; a command may call it before
// the scope ends to act on tables that are on the disk. Once it is gone,
// what the command stored survives a power cut, so a command answers "Ok"
// only after the scope of its database has ended. A fatal error ends the
// process without closing: the tables keep what their last commits wrote,
// and the end of the process releases the lock, so the database is never
// left locked.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "dbf/table.h"

namespace shop {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ShopDatabase {
  ShopDatabase() = default;
  ShopDatabase(ShopDatabase&&) = default;
  ShopDatabase& operator=(ShopDatabase&&) = delete;
  ~ShopDatabase();

  dbf::TablePtr users;         // user.dbf
  dbf::TablePtr user_values;   // uval.dbf
  dbf::TablePtr orders;        // ord.dbf
  dbf::TablePtr order_values;  // oval.dbf
  dbf::TablePtr info;          // info.dbf
  std::unique_ptr<std::FILE, CloseFile> lock;
};

ShopDatabase open_database(const std::string& database_dir);
void close_database(ShopDatabase& database);

}  // namespace shop
