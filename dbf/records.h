// Records of an open table: positioning, reading, writing, appending, deleting.
//
// A table stands on one current record, whose bytes the record buffer holds.
// Positioning never stops on a deleted record: `go_to_record` goes to record i (the
// fatal "Record <i> not in DBF range [0..<count - 1>]" unless 0 <= i < count)
// or to the next active one after it; `skip_records`(n) moves over n active records
// (backwards for n < 0). Running past either end clears the positioned flag
// and leaves the last record visited in the buffer; `on_record` reports the
// flag, which is also the result of `skip_records`. `locate_record` tests the active
// records from the current one on and stops on the first that `accept` takes
// (1), or runs to the end (0). `locate_record_where` answers and ends as locate_record
// with `accept` alone, but first offers the records after the current one,
// as many at a time as lie whole in the read-ahead window (`count` records of
// `length` bytes from `records`, valid during the call only), to
// `first_candidate`, which answers the index of the first among them that
// `accept` may take, or `count`; the records before that index are neither
// copied into the buffer nor shown to `accept`, and deleted ones are passed
// over whatever it answers. It must never pass over a record that `accept`
// would take.
//
// A scan:  if (record_count(t) > 0) go_to_record(t, 0);
//          while (locate_record(t, wanted)) { ...use the record...; skip_records(t, 1); }
// `for_each_where` is that scan with locate_record_where, `visit` using each
// record: it visits the same records and leaves the table as the scan does,
// but moves on from a visited record without reading the one after it twice.
//
// `peek_record`(i) answers the bytes of record i as they lie in the read-ahead
// window, valid until the table reads again; the position and the buffer stay
// as they are (the range error of go_to_record, "Record read error" as read_record).
// Kept record numbers thus print in any grouping without copies of records.
//
// `read_record` and `write_record` move the current record between the file and the
// buffer ("Record read error" for a record the file does not hold).
// `append_record` adds a record of blanks at the end, writes it and stands on it;
// the count in the file's header follows at `close_table`. `delete_record` re-reads
// the current record (dropping unsaved changes), marks it "*" and writes it.
// `truncate_records`(n) forgets the records from n on (0 <= n <= count, else the
// range error above with count as the upper bound) and leaves the table not
// positioned: their bytes stay in the file past the count, the next append
// overwrites them, and the header follows at `close_table`.
// `is_deleted` tells whether the buffer holds a deleted record. Writes reach the
// file at once; reads come from a read-ahead window, so a forward scan costs
// about one read of the file.
#pragma once
#include <cstddef>
#include <functional>

#include "dbf/handle.h"

namespace dbf {

using Predicate = std::function<bool(Table*)>;
using BytesTest = std::function<std::size_t(const char* records, std::size_t count, std::size_t length)>;
using Visit = std::function<void(Table*)>;

int on_record(const Table* table);
int skip_records(Table* table, int n);
void go_to_record(Table* table, int record_number);
int locate_record(Table* table, const Predicate& accept);
int locate_record_where(Table* table, const BytesTest& first_candidate, const Predicate& accept);
void for_each_where(Table* table, const BytesTest& first_candidate, const Predicate& accept,
                    const Visit& visit);
const char* peek_record(Table* table, int record_number);
void read_record(Table* table);
void write_record(Table* table);
void append_record(Table* table);
void delete_record(Table* table);
void truncate_records(Table* table, int record_count);
int is_deleted(const Table* table);

}  // namespace dbf
