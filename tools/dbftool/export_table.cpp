#include "tools/dbftool/export_table.h"

#include <cstdio>
#include <vector>

#include "dbf/records.h"
#include "dbf/table.h"
#include "tools/dbftool/csv.h"
#include "tools/dbftool/failure.h"
#include "tools/dbftool/field_text.h"

void export_table(const std::string& file_name) {
  auto table = dbfopen(file_name, kDbfReadOnly);
  std::vector<std::string> values;
  for (const DbfField& field : table->fields) values.push_back(describe_field(field));
  std::string csv = csv_record(values);
  if (dbcount(table.get()) > 0) gorec(table.get(), 0);
  for (; dbskipOK(table.get()); skiprec(table.get(), 1)) {
    values.clear();
    for (const DbfField& field : table->fields) values.push_back(field_text(table.get(), field));
    csv += csv_record(values);
  }
  dbfclose(table.get());
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0)
    fail("could not write to standard output");
}
