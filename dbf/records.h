// Records of an open table: positioning, reading, writing, appending, deleting.
//
// A table stands on one current record, whose bytes the record buffer holds.
// Positioning never stops on a deleted record: `gorec` goes to record i (the
// fatal "Record <i> not in DBF range [0..<count - 1>]" unless 0 <= i < count)
// or to the next active one after it; `skiprec`(n) moves over n active records
// (backwards for n < 0). Running past either end clears the positioned flag
// and leaves the last record visited in the buffer; `dbskipOK` reports the
// flag, which is also the result of `skiprec`. `locaterec` tests the active
// records from the current one on and stops on the first that `accept` takes
// (1), or runs to the end (0). `locaterec_where` answers and ends as locaterec
// with `accept` alone, but first offers the records after the current one,
// as many at a time as lie whole in the read-ahead window (`count` records of
// `length` bytes from `records`, valid during the call only), to
// `first_candidate`, which answers the index of the first among them that
// `accept` may take, or `count`; the records before that index are neither
// copied into the buffer nor shown to `accept`, and deleted ones are passed
// over whatever it answers. It must never pass over a record that `accept`
// would take.
//
// A scan:  if (dbcount(t) > 0) gorec(t, 0);
//          while (locaterec(t, wanted)) { ...use the record...; skiprec(t, 1); }
// `for_each_where` is that scan with locaterec_where, `visit` using each
// record: it visits the same records and leaves the table as the scan does,
// but moves on from a visited record without reading the one after it twice.
//
// `peekrec`(i) answers the bytes of record i as they lie in the read-ahead
// window, valid until the table reads again; the position and the buffer stay
// as they are (the range error of gorec, "Record read error" as readrec).
// Kept record numbers thus print in any grouping without copies of records.
//
// `readrec` and `writerec` move the current record between the file and the
// buffer ("Record read error" for a record the file does not hold).
// `appendrec` adds a record of blanks at the end, writes it and stands on it;
// the count in the file's header follows at `dbfclose`. `deleterec` re-reads
// the current record (dropping unsaved changes), marks it "*" and writes it.
// `truncaterecs`(n) forgets the records from n on (0 <= n <= count, else the
// range error above with count as the upper bound) and leaves the table not
// positioned: their bytes stay in the file past the count, the next append
// overwrites them, and the header follows at `dbfclose`.
// `isdeleted` tells whether the buffer holds a deleted record. Writes reach the
// file at once; reads come from a read-ahead window, so a forward scan costs
// about one read of the file.
#pragma once
#include <cstddef>
#include <functional>

#include "dbf/handle.h"

using DbfPredicate = std::function<bool(DbfTable*)>;
using DbfBytesTest = std::function<std::size_t(const char* records, std::size_t count, std::size_t length)>;
using DbfVisit = std::function<void(DbfTable*)>;

int dbskipOK(const DbfTable* table);
int skiprec(DbfTable* table, int n);
void gorec(DbfTable* table, int record_number);
int locaterec(DbfTable* table, const DbfPredicate& accept);
int locaterec_where(DbfTable* table, const DbfBytesTest& first_candidate, const DbfPredicate& accept);
void for_each_where(DbfTable* table, const DbfBytesTest& first_candidate, const DbfPredicate& accept,
                    const DbfVisit& visit);
const char* peekrec(DbfTable* table, int record_number);
void readrec(DbfTable* table);
void writerec(DbfTable* table);
void appendrec(DbfTable* table);
void deleterec(DbfTable* table);
void truncaterecs(DbfTable* table, int record_count);
int isdeleted(const DbfTable* table);
