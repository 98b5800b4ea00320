/*
 * Builds the whole CSV text in memory, a header row of field descriptions followed by one row per
 * record reached by stepping forward from record 0, and writes it to standard output in one call
 * only after the table has been closed.
 */
#include "tools/dbftool/export_table.h"

#include <cstdio>
#include <vector>

#include "dbf/records.h"
#include "dbf/table.h"
#include "tools/dbftool/csv.h"
#include "tools/dbftool/failure.h"
#include "tools/dbftool/field_text.h"

namespace dbftool {

void export_table(const std::string& file_name) {
  auto table = dbf::open_table(file_name, dbf::kReadOnly);
  std::vector<std::string> values;
  for (const dbf::Field& field : dbf::fields(table.get())) values.push_back(describe_field(field));
  std::string csv = csv_record(values);
  // The table is positioned on record 0 only when it has at least one record, because record 0
  // does not exist otherwise.
  if (dbf::record_count(table.get()) > 0) dbf::go_to_record(table.get(), 0);
  for (; dbf::on_record(table.get()); dbf::skip_records(table.get(), 1)) {
    values.clear();
    for (const dbf::Field& field : dbf::fields(table.get())) values.push_back(field_text(table.get(), field));
    csv += csv_record(values);
  }
  dbf::close_table(table.get());
  // A short write or a failed flush goes to fail, which exits with status 1 instead of returning
  // success after partial output.
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0)
    fail("could not write to standard output");
}

}  // namespace dbftool
