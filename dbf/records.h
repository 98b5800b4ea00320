// Records of an open table: positioning, finding, reading, writing,
// appending, deleting.
//
// A table stands on one current record, whose bytes the record buffer holds.
// Positioning never stops on a deleted record: `go_to_record` goes to record
// i (the fatal "Record <i> not in DBF range [0..<count - 1>]" unless
// 0 <= i < count) or to the next active one after it; `skip_records`(n) moves
// over n active records (backwards for n < 0). Running past either end clears
// the positioned flag and leaves the last record visited in the buffer;
// `on_record` reports the flag, which is also the result of `skip_records`.
//
// `locate_record` tests the active records from the current one on and stops
// on the first that `accept` takes (1), or runs to the end (0). A scan:
//
//   if (record_count(t) > 0) go_to_record(t, 0);
//   while (locate_record(t, wanted)) { ...use the record...; skip_records(t, 1); }
//
// `locate_string` and `locate_int` are locate_record with the test
// get_string(field) == text or get_int(field) == value (fields.h), with the
// same answers and fatal ends, but read the field where it lies in the file's
// bytes and copy into the record buffer only the records whose field may
// match (scan.h has the means for other fast scans).
//
// `read_record` and `write_record` move the current record between the file
// and the buffer ("Record read error" for a record the file does not hold).
// `append_record` adds a record of blanks at the end, writes it and stands on
// it; the count in the file's header follows at `close_table`.
// `delete_record` re-reads the current record (dropping unsaved changes),
// marks it "*" and writes it. `truncate_records`(n) forgets the records from n
// on (0 <= n <= count, else the range error above with count as the upper
// bound) and leaves the table not positioned: their bytes stay in the file
// past the count, the next append overwrites them, and the header follows at
// `close_table`. `is_deleted` tells whether the buffer holds a deleted record
// ("No DBF record buffer" for a table without buffers). Writes reach the file
// at once; reads come from a read-ahead window, so a forward scan costs about
// one read of the file.
//
// The labels of a missing or closed handle ("<label>: dbf not open"):
// "dbskipOK", "skiprec", "gorec", "locaterec" (also for the two finds),
// "readrec", "writerec", "appendrec", "deleterec", "truncaterecs",
// "isdeleted", in the order of the declarations below.
#pragma once
#include <functional>
#include <string_view>

#include "dbf/table.h"

namespace dbf {

using Predicate = std::function<bool(Table*)>;

int on_record(const Table* table);
int skip_records(Table* table, int n);
void go_to_record(Table* table, int record_number);
int locate_record(Table* table, const Predicate& accept);
int locate_string(Table* table, std::string_view field_name, std::string_view text);
int locate_int(Table* table, std::string_view field_name, int value);
void read_record(Table* table);
void write_record(Table* table);
void append_record(Table* table);
void delete_record(Table* table);
void truncate_records(Table* table, int record_count);
int is_deleted(const Table* table);

}  // namespace dbf
