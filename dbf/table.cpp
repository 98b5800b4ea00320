/*
 * Creates, opens and closes table handles and defines their fields. Opening reads the header and
 * then the field descriptors, checks that the counted records fit in the file, sizes the record
 * and scratch buffers, and stands on record 0 if there is one. Closing syncs written records,
 * rewrites header and descriptors, syncs again if the count changed, then frees the buffers and
 * closes the file. add_field grows record_length and header_length together and clears both
 * buffers, so alloc_buffers must follow the last add_field before records are touched.
 */
#include "dbf/table.h"

#include "base/ascii.h"
#include "base/fatal.h"
#include "base/files.h"
#include "base/paths.h"
#include "dbf/handle.h"
#include "dbf/header.h"
#include "dbf/records.h"
#include "os/durable.h"

namespace dbf {
namespace {

constexpr int kMaxStoredLength = 32767;  // lengths are read back as signed 16-bit values

// Moves the stream to its end, so later reads and writes must seek first.
long long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// A path longer than the program's path limit names no file: it is refused
// with the message of a failed open, showing the name as the caller gave it.
std::string table_path(std::string_view directory, std::string_view table_name, const char* mode) {
  if (directory.size() + table_name.size() > base::kPathMaxChars)
    fatalf("Couldn't create/open file %.*s%.*s with mode %s", static_cast<int>(directory.size()), directory.data(),
           static_cast<int>(table_name.size()), table_name.data(), mode);
  return base::join_path(directory, table_name);
}

// Any mode other than kReadOnly, not only kForUpdate, opens the file for update.
const char* open_mode(int mode) { return mode == kReadOnly ? "rb" : "r+b"; }

void check_fits_file(const Table& table) {
  long long size = file_size(table.file);
  // Computed in long long so a count near 2147483647 cannot overflow. Two 10-byte records behind a
  // 98-byte header need 118 bytes, so a file cut to 115 bytes fails.
  long long needed = table.header_length + static_cast<long long>(table.record_count) * table.record_length;
  // A negative count is refused even when the file is large enough, and the message shows the
  // count as it was read.
  checkf(table.record_count >= 0 && size >= needed, "%s: Bad record count %d", table.name.c_str(), table.record_count);
}

}  // namespace

TablePtr create_table(std::string_view file_name) {
  TablePtr table(new Table);
  table->file = base::open_file(file_name, ".dbf", "w+b");
  table->name = file_name;
  return table;
}

TablePtr open_table(std::string_view file_name, int mode) {
  TablePtr table(new Table);
  table->read_only = mode == kReadOnly;
  table->file = base::open_file(file_name, ".dbf", open_mode(mode));
  table->name = file_name;
  checkf(read_header(table.get()), "%s: Header read error, mode=%d", table->name.c_str(), mode);
  // Kept so close_table forces the header to disk a second time only when appends or truncation
  // changed the count.
  table->stored_count = table->record_count;
  read_field_descriptors(table.get());
  check_fits_file(*table);
  alloc_buffers(table.get());
  // An empty table is left unpositioned, since go_to_record refuses record 0 when there are no
  // records.
  if (table->record_count > 0)
    go_to_record(table.get(), 0);
  else
    table->positioned = 0;
  return table;
}

TablePtr create_table_in(std::string_view directory, std::string_view table_name) {
  return create_table(table_path(directory, table_name, "w+b"));
}

TablePtr open_table_in(std::string_view directory, std::string_view table_name, int mode) {
  return open_table(table_path(directory, table_name, open_mode(mode)), mode);
}

int close_table(Table* table) {
  require_open(table, "dbfclose");
  check(std::fseek(table->file, 0, SEEK_SET) == 0, "Seek error");
  if (!table->read_only) {
    // Records are synced first, so a cut before the header write leaves the old count over whole
    // records.
    if (table->records_written) check(os::sync_file(table->file), "Record write error");
    write_header(table);
    write_field_descriptors(table);
    if (table->record_count != table->stored_count) check(os::sync_file(table->file), "Header write error");
  }
  table->record.clear();
  table->scratch.clear();
  table->window.clear();
  // The fclose result is returned rather than checked, so a failing final close reaches the caller
  // as EOF instead of ending the run.
  int status = std::fclose(table->file);
  // With a null file, every later call on this handle ends with "<label>: dbf not open".
  table->file = nullptr;
  return status;
}

void add_field(Table* table, std::string_view name, char type, int length, int decimals) {
  require_open(table, "add_field");
  Field field;
  // The name is upper-cased before the checks, so messages show the stored form: "x" with type 'L'
  // reports "X[L]".
  field.name = base::ascii_upper(name);
  checkf(type == 'C' || type == 'N' || type == 'D', "%s[%c] is not of rigt type, should be [CND]", field.name.c_str(),
         type);
  // N keeps length and decimals in one byte each. C and D spread the length over both bytes (C 300
  // stores 44 and 1), which leaves no room for decimals.
  bool fits_descriptor = type == 'N' ? length >= 0 && length <= 255 && decimals >= 0 && decimals <= 255
                                     : length >= 0 && length <= 65535 && decimals == 0;
  // record_length includes the deletion byte: after NAME C 5 it is 6, so adding a C 32763 field
  // would make 32769 and is refused.
  checkf(field.name.size() <= kMaxNameChars && fits_descriptor && table->record_length + length <= kMaxStoredLength &&
             table->header_length + kDescriptorSize <= kMaxStoredLength,
         "%s: Field %s %c %d.%d does not fit a DBF table", table->name.c_str(), field.name.c_str(), type, length,
         decimals);
  field.type = type;
  // Fields follow one another from the current record length, so the first one lands at 1, after
  // the deletion byte.
  field.offset = table->record_length;
  field.length = length;
  field.decimals = decimals;
  table->fields.push_back(field);
  table->record_length += length;
  table->field_count += 1;
  table->header_length += kDescriptorSize;
  // The buffers no longer match the record.
  table->record.clear();
  table->scratch.clear();
}

void alloc_buffers(Table* table) {
  require_open(table, "alloc_buffers");
  // Blanks make a fresh record active, since only "*" in byte 0 marks a deleted one.
  table->record.assign(static_cast<std::size_t>(table->record_length), ' ');
  table->scratch.assign(static_cast<std::size_t>(table->record_length), ' ');
}

int record_number(const Table* table) {
  require_open(table, "record_number");
  return table->current;
}

const std::vector<Field>& fields(const Table* table) {
  require_open(table, "fields");
  return table->fields;
}

int record_count(const Table* table) {
  require_open(table, "dbcount");
  return table->record_count;
}

const Field* find_field(const Table* table, std::string_view field_name) {
  require_open(table, "find_field");
  auto same_name = [&](const Field& field) {
    // Stored names are already upper case, so only the caller's name is converted. The length test
    // keeps "mail" from matching "EMAIL".
    if (field.name.size() != field_name.size()) return false;
    for (std::size_t i = 0; i < field_name.size(); ++i)
      if (base::ascii_upper(field_name[i]) != field.name[i]) return false;
    return true;
  };
  for (const Field& field : table->fields)
    if (same_name(field)) return &field;
  return nullptr;
}

}  // namespace dbf
