// dBASE III tables: the file layout; create, open and close of a table. What
// a program that keeps its data in tables uses is this header, fields.h (the
// typed fields of the current record) and records.h (moving over the records,
// appending, deleting, finding); scan.h serves the scans that read records
// where they lie, and the handle's innards stay with the engine (handle.h).
//
// File: a 32-byte header (0x03, date of the last close yy mm dd, record count
// u32, header length u16, record length u16, zeros), one 32-byte descriptor
// per field (name of at most 10 upper-case characters zero-padded to 11 bytes,
// type 'C'/'N'/'D', the constant 30 56 08 00, length + 256 * decimals as u16,
// zeros), the terminator 0x0D 0x00, then the records. Record i lies at
// header length + i * record length; its byte 0 is "*" for a deleted record
// (anything else is active) and the fields follow without separators. All
// integers are little-endian; counts and lengths are read as signed values.
// A file from another program may end its descriptors with 0x0D alone, carry
// more header bytes, or end in 0x1A: records are found by the header length,
// and nothing past the last counted record is ever interpreted.
//
// A table is held by a `TablePtr`; dropping it without `close_table` closes
// the file without writing the header (as a fatal end does).
//
// Every failure ends the run through `check` ("ASSERT: ..."), except a file
// that cannot be opened or created ("ERROR: Couldn't create/open file ...").
// An operation on a missing or closed handle is "<label>: dbf not open", with
// the labels that answers have always shown: "dbfclose" for close_table,
// "dbcount" for record_count, and its own name for every other operation
// here; fields.h, records.h and scan.h give theirs.
// Damaged files (lengths and counts that do not fit the file or each other,
// unterminated field names, unknown field types) end the run when opened.
//
// `create_table` creates or empties the file ("w+b"); the table has no fields and
// no buffers. Define the fields with `add_field` (it drops the buffers), then
// `alloc_buffers` before the first record. The header and descriptors are
// written only by `close_table`; records appended before it already lie at their
// final offsets. `open_table` opens an existing file read-only (mode 1, "rb") or
// for update (mode 0, "r+b"), reads header and descriptors, allocates the
// buffers and stands on the first active record, if any. The name is completed
// with ".dbf" (an extension of the last path component is replaced) and kept
// as given, for messages. The `_in` variants join a database directory (which
// ends in a separator) and a table name first.
//
// `close_table` rewrites header and descriptors of a table opened for update or
// created, dated today, then closes the file; a read-only table is never
// written. The rewrite never writes at or past the header length, so the
// records of a file with a one-byte terminator or a longer header stay intact.
// What the close makes durable, in this order: records written since the
// open reach the disk before the header that counts them is written, and a
// header whose record count changed (or the first one of a created table)
// reaches the disk before `close_table` returns; a header rewritten only for its
// date does not wait. A power cut thus leaves the stored count, old or new,
// over whole records. A failure to reach the disk is "Record write error" or
// "Header write error". After the close the handle reports "dbf not open".
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

constexpr int kForUpdate = 0;
constexpr int kReadOnly = 1;

struct Field {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C', 'N' or 'D'
  int offset = 0;    // within the record; the first field is at 1
  int length = 0;
  int decimals = 0;  // N fields only
};

struct Table;
struct TableDeleter {
  void operator()(Table* table) const;
};
using TablePtr = std::unique_ptr<Table, TableDeleter>;

TablePtr create_table(std::string_view file_name);
TablePtr open_table(std::string_view file_name, int mode);
TablePtr create_table_in(std::string_view directory, std::string_view table_name);
TablePtr open_table_in(std::string_view directory, std::string_view table_name, int mode);
int close_table(Table* table);  // 0, or EOF when the final close failed

// Appends a field: name upper-cased, at most 10 characters; type exactly 'C',
// 'N' or 'D' (else "<NAME>[<type>] is not of rigt type, should be [CND]");
// N fields take 0..255 for length and decimals, C and D fields up to 65535
// and no decimals, and the record must stay within 32767 bytes. Only for a
// table that has no records yet.
void add_field(Table* table, std::string_view name, char type, int length, int decimals);
// Record and scratch buffer: record_length blanks each.
void alloc_buffers(Table* table);

int record_count(const Table* table);  // deleted records included
// The fields in record order, and a case-insensitive lookup; both stay valid
// until the next add_field.
const std::vector<Field>& fields(const Table* table);
const Field* find_field(const Table* table, std::string_view field_name);
// The number of the current record, from 0: the last one visited when the
// table is not positioned (records.h).
int record_number(const Table* table);

}  // namespace dbf
