// Rows rewritten in place, all or nothing: the journal "undo" of a database
// directory keeps the bytes that a change overwrites until the change is on
// the disk.
//
// A change first keeps what it will overwrite (`keep`, from stored_bytes.h:
// the header of each table it changes, since an append changes its count,
// and each row it rewrites), then `write_undo_journal` makes the journal
// durable before the first byte is overwritten: written under "~undo",
// brought to the disk, renamed to "undo", the directory synced. Once every
// table it changed is closed (and so on the disk, table.h),
// `remove_undo_journal` removes the journal and syncs the directory: from
// then on the change stands. Failures of either are fatal
// ("Couldn't create/open file <path> with mode w+b", "Journal write error").
//
// `undo_unfinished_change` runs under the database lock before anything
// reads a table. A journal that a run which ended in between left is rolled
// back: its bytes are written back where they were, the tables brought to
// the disk, and the journal removed, so the tables are as before the change
// (logged as INTERNAL in the error log). Running it again after it was cut
// short does the same. A "~undo" left by a run that ended while writing it
// kept nothing that was overwritten and is removed. A journal that does not
// read as one (not the program's, or damaged) is the fatal "Journal <path>
// is damaged", and no table is touched.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dbf/stored_bytes.h"

namespace shop {

struct KeptBytes {
  std::string table_file;  // the table's file name in the database directory
  dbf::StoredBytes stored;
};

struct UndoJournal {
  std::vector<KeptBytes> kept;
};

void keep(UndoJournal& journal, std::string_view table_file, dbf::StoredBytes stored);
void write_undo_journal(const std::string& database_dir, const UndoJournal& journal);
void remove_undo_journal(const std::string& database_dir);
void undo_unfinished_change(const std::string& database_dir);

}  // namespace shop
