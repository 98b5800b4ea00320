// The innards of a table handle, for the engine's own files (table.h is what
// a user of tables sees): the file, the layout read from the header and the
// descriptors, the current record with its buffers, and the read-ahead window.
// A handle destroyed without `close_table` closes its file without writing the
// header. `require_open` is the fatal "<label>: dbf not open" unless `table`
// is an open handle; `require_buffer` is "No DBF record buffer" for a table
// without buffers; `require_in_range` is "Record <i> not in DBF range
// [0..<count - 1>]" unless 0 <= i < count.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "dbf/table.h"

namespace dbf {

struct Table {
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();

  std::FILE* file = nullptr;  // nullptr once closed
  std::string name;           // as the caller gave it
  int header_length = 34;
  int record_length = 1;
  int record_count = 0;  // deleted records included
  int current = 0;       // current record number, from 0
  int field_count = 0;
  int positioned = 0;   // non-zero while on a valid record
  std::string record;   // record_length bytes; empty until alloc_buffers
  std::string scratch;  // text of the field last read or formatted
  std::vector<Field> fields;
  int read_only = 0;

  // What `close_table` has to make durable: the count in the header on disk (-1
  // while the file has no header) and whether records were written since the
  // open or create.
  int stored_count = -1;
  bool records_written = false;

  // Bytes of the file read ahead from `window_start`, so that a scan does not
  // pay one read per record. Writes through this layer keep it current.
  std::vector<char> window;
  long long window_start = 0;
};

// Inline, as every operation passes them.
inline void require_open(const Table* table, const char* label) {
  if (!table || !table->file) checkf(false, "%s: dbf not open", label);
}

inline void require_buffer(const Table* table) { check(!table->record.empty(), "No DBF record buffer"); }

inline void require_in_range(const Table* table, int record_number) {
  checkf(record_number >= 0 && record_number < table->record_count, "Record %d not in DBF range [0..%d]", record_number,
         table->record_count - 1);
}

}  // namespace dbf
