/*
 * Reads all of standard input, parses it as CSV, takes the first record as field descriptions and
 * checks every later record against them, gathering problems in one Problems list. Only if that
 * list is empty is the table written. The new table goes to a temporary .dbf beside the target,
 * registered with remove_on_failure so that any failure deletes it, and put_in_place then moves it
 * into place. Nothing is created until every field and value has been checked.
 */
#include "tools/dbftool/import_table.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dbf/records.h"
#include "dbf/table.h"
#include "os/file_replacement.h"
#include "os/process.h"
#include "tools/dbftool/csv.h"
#include "tools/dbftool/failure.h"
#include "tools/dbftool/field_text.h"

namespace dbftool {

namespace {

constexpr std::size_t kProblemsShown = 20;
constexpr std::size_t kValueShownChars = 40;
constexpr long long kMaxRecordLength = 32767;
// This works out to (32767 - 34) / 32 = 1022 fields.
constexpr long long kMaxFields = (32767 - 34) / 32;

std::string read_standard_input() {
  std::string text;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
  if (std::ferror(stdin)) fail("could not read standard input");
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A leading UTF-8 byte order mark is dropped so that it does not become part of the first
  // field's name.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  return text;
}

// A value as a problem line shows it: quoted, control bytes escaped, long
// values cut.
std::string shown(std::string_view value) {
  std::string text = "\"";
  for (std::size_t i = 0; i < value.size() && i < kValueShownChars; ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    // Printable ASCII and bytes from 0x80 up are shown as they are; other bytes are escaped, so a
    // tab becomes "\x09".
    if (c >= 0x20 && c != 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\x%02x", c);
      text += escape;
    }
  }
  // Only the first 40 bytes are shown, and "..." marks that more followed.
  if (value.size() > kValueShownChars) text += "...";
  return text + "\"";
}

struct Problems {
  std::vector<std::string> lines;
  std::size_t count = 0;

  // count keeps going past the 20 lines kept, so fail_if_any can report the rest; 25 problems show
  // 20 lines and then "... and 5 more".
  void add(std::string line) {
    if (count++ < kProblemsShown) lines.push_back(std::move(line));
  }
  // This returns only when there are no problems; otherwise fail ends the run.
  void fail_if_any() const {
    if (count == 0) return;
    std::string message = "nothing written:";
    for (const std::string& line : lines) message += "\n  " + line;
    if (count > lines.size()) message += "\n  ... and " + std::to_string(count - lines.size()) + " more";
    fail(message);
  }
};

std::vector<dbf::Field> read_fields(const CsvRecord& header, Problems& problems) {
  std::vector<dbf::Field> fields;
  // Starting at 1 rather than 0 makes the sum count one byte beyond the field lengths.
  long long record_length = 1;
  for (std::size_t i = 0; i < header.values.size(); ++i) {
    dbf::Field field;
    std::string problem = parse_field(header.values[i], field);
    // A refused description adds no field, so every data row then also reports a count mismatch.
    if (!problem.empty()) {
      problems.add("header, column " + std::to_string(i + 1) + ": " + shown(header.values[i]) + " " + problem);
      continue;
    }
    // A duplicate is still added to the list, so a name given three times is reported three times
    // in all.
    for (const dbf::Field& earlier : fields)
      if (earlier.name == field.name) problems.add("header: field " + field.name + " appears twice");
    record_length += field.length;
    fields.push_back(field);
  }
  if (record_length > kMaxRecordLength)
    problems.add("header: the fields add up to " + std::to_string(record_length) + " bytes a record, more than " +
                 std::to_string(kMaxRecordLength));
  // This counts the header's columns, including those whose descriptions were refused.
  if (static_cast<long long>(header.values.size()) > kMaxFields)
    problems.add("header: more than " + std::to_string(kMaxFields) + " fields");
  return fields;
}

// The checked texts of every record, in order.
std::vector<std::vector<std::string>> check_records(const std::vector<CsvRecord>& rows,
                                                    const std::vector<dbf::Field>& fields, Problems& problems) {
  std::vector<std::vector<std::string>> records;
  for (const CsvRecord& row : rows) {
    const std::string where = "line " + std::to_string(row.line);
    // A row with the wrong number of values is reported once as a whole, and its values are not
    // checked.
    if (row.values.size() != fields.size()) {
      problems.add(where + ": " + std::to_string(row.values.size()) + " values for " + std::to_string(fields.size()) +
                   " fields");
      continue;
    }
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      CheckedValue checked = check_value(fields[i], row.values[i]);
      if (!checked.problem.empty())
        problems.add(where + ", field " + fields[i].name + ": " + shown(row.values[i]) + " " + checked.problem);
      // The text is kept even when it has a problem, so positions stay aligned with fields; the
      // run fails before writing anyway.
      texts.push_back(std::move(checked.text));
    }
    records.push_back(std::move(texts));
  }
  return records;
}

// The directory part of `file_name` (with its last separator, "/" or "\\";
// empty for a name alone) and the file's own name.
std::pair<std::string, std::string> split_path(const std::string& file_name) {
  // The last separator of either kind is used, so "data/shop.dbf" gives "data/" and "shop.dbf".
  const std::size_t separator = file_name.find_last_of("/\\");
  if (separator == std::string::npos) return {"", file_name};
  return {file_name.substr(0, separator + 1), file_name.substr(separator + 1)};
}

// Beside the target, ending in ".dbf" as the table layer wants.
std::string temporary_name(const std::string& name) {
  // The last four characters are cut off as ".dbf", which main's check on the file name
  // guarantees; "shop.dbf" with process 123 gives "shop.import-123.dbf".
  return name.substr(0, name.size() - 4) + ".import-" + std::to_string(os::process_id()) + ".dbf";
}

void write_table(const std::string& file_name, const std::vector<dbf::Field>& fields,
                 const std::vector<std::vector<std::string>>& records) {
  const auto [directory, name] = split_path(file_name);
  const std::string temporary = directory + temporary_name(name);
  // The temporary file is registered before it is created, so a failure anywhere from here on
  // removes it.
  remove_on_failure(temporary);
  auto table = dbf::create_table(temporary);
  for (const dbf::Field& field : fields)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  dbf::alloc_buffers(table.get());
  for (const std::vector<std::string>& texts : records) {
    dbf::append_record(table.get());
    for (std::size_t i = 0; i < fields.size(); ++i) put_value(table.get(), fields[i], texts[i]);
    dbf::write_record(table.get());
  }
  // The close result is checked before the target is replaced, so an incomplete table is never
  // moved into place.
  if (dbf::close_table(table.get()) != 0) fail("could not finish writing " + temporary);
  if (!os::put_in_place(directory, temporary_name(name), name)) fail("could not replace " + file_name);
  // This is cleared once the file has been moved, so a later failure does not try to remove it.
  remove_on_failure("");
}

}  // namespace

void import_table(const std::string& file_name) {
  CsvText csv = parse_csv(read_standard_input());
  // A syntax error refuses the whole input, even though the records before it were parsed.
  if (!csv.error.empty()) fail("nothing written: line " + std::to_string(csv.error_line) + ": " + csv.error);
  if (csv.records.empty()) fail("nothing written: the input has no header row");
  Problems problems;
  std::vector<dbf::Field> fields = read_fields(csv.records.front(), problems);
  // The data rows are a copy of every record after the header row.
  std::vector<CsvRecord> rows(csv.records.begin() + 1, csv.records.end());
  std::vector<std::vector<std::string>> records = check_records(rows, fields, problems);
  problems.fail_if_any();
  write_table(file_name, fields, records);
}

}  // namespace dbftool
