/*
 * Implements positioning, reading and writing of one current record, whose bytes live in
 * table->record. Reads copy from the read-ahead window, and writes go to the file at once and then
 * into the window. A record counts as deleted when its first byte is '*'. skip_records and
 * go_to_record pass over such records, and skip_records clears the positioned flag at either end.
 */
#include "dbf/records.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "dbf/handle.h"
#include "dbf/window.h"

namespace dbf {

int on_record(const Table* table) {
  require_open(table, "dbskipOK");
  return table->positioned;
}

int skip_records(Table* table, int n) {
  require_open(table, "skiprec");
  // For n == 0 the loop never runs and the flag is returned unchanged.
  const int direction = n > 0 ? 1 : -1;
  while (table->positioned && n != 0) {
    long long next = static_cast<long long>(table->current) + direction;
    // The next number is computed as long long so current + 1 cannot overflow. Example: count 5,
    // current 4, n = 1 gives next 5, so the flag clears and record 4 stays in the buffer.
    if (next < 0 || next >= table->record_count) {
      table->positioned = 0;
      break;
    }
    table->current = static_cast<int>(next);
    read_record(table);
    // Only active records bring n toward zero, so deleted ones are passed over without counting.
    if (!is_deleted(table)) n -= direction;
  }
  return table->positioned;
}

void go_to_record(Table* table, int record_number) {
  require_open(table, "gorec");
  require_in_range(table, record_number);
  table->current = record_number;
  table->positioned = 1;
  read_record(table);
  // If every record from here to the end is deleted, this leaves the table not positioned.
  if (is_deleted(table)) skip_records(table, 1);
}

int locate_record(Table* table, const Predicate& accept) {
  require_open(table, "locaterec");
  if (!table->positioned) return 0;
  // Re-read so the first test sees the file's bytes, not unsaved edits in the buffer.
  read_record(table);
  // skip_records leaves the record it lands on in the buffer: no second read.
  do {
    if (accept(table)) return 1;
  } while (skip_records(table, 1));
  return 0;
}

void read_record(Table* table) {
  require_open(table, "readrec");
  require_buffer(table);
  long long offset = offset_of(*table, table->current);
  check(offset >= 0, "Record seek error[READ]");
  const char* bytes = window_bytes(*table, offset, table->record.size());
  check(bytes != nullptr, "Record read error");
  std::memcpy(table->record.data(), bytes, table->record.size());
}

void write_record(Table* table) {
  require_open(table, "writerec");
  require_buffer(table);
  long long offset = offset_of(*table, table->current);
  check(offset >= 0 && std::fseek(table->file, offset, SEEK_SET) == 0, "Record seek error[WRITE]");
  check(std::fwrite(table->record.data(), 1, table->record.size(), table->file) == table->record.size() &&
            std::fflush(table->file) == 0,
        "Record write error");
  // Keeps the window in step with the file, so later reads served from it see these bytes.
  update_window(*table, offset, table->record.data(), table->record.size());
  table->records_written = true;
}

void append_record(Table* table) {
  require_open(table, "appendrec");
  require_buffer(table);
  // The count grows first, so the new record's number is count - 1 when it is written.
  table->record_count += 1;
  std::fill(table->record.begin(), table->record.end(), ' ');
  table->current = table->record_count - 1;
  write_record(table);
  table->positioned = 1;
}

void truncate_records(Table* table, int record_count) {
  require_open(table, "truncaterecs");
  checkf(record_count >= 0 && record_count <= table->record_count, "Record %d not in DBF range [0..%d]", record_count,
         table->record_count);
  table->record_count = record_count;
  table->positioned = 0;
}

void delete_record(Table* table) {
  require_open(table, "deleterec");
  read_record(table);
  table->record[0] = '*';
  write_record(table);
}

int is_deleted(const Table* table) {
  require_open(table, "isdeleted");
  require_buffer(table);
  return table->record[0] == '*';
}

}  // namespace dbf
