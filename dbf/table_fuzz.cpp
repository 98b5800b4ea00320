// Fuzz target: a table file from outside (the merchant's items.dbf, or any
// table a damaged disk left). The bytes become a table file that is opened,
// scanned field by field, extended by a record and closed, then scanned again.
#include <cstdint>
#include <string>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "fuzz/harness.h"
#include "os/file.h"

namespace {

constexpr int kMostRecordsScanned = 2000;

void read_every_field(dbf::Table* table) {
  for (const dbf::Field& field : dbf::fields(table)) {
    dbf::get_text(table, field.name);
    if (field.type == 'N') dbf::get_double(table, field.name);
    if (field.type == 'C') dbf::get_string(table, field.name);
  }
}

void scan(const std::string& path, int mode) {
  dbf::TablePtr table = dbf::open_table(path, mode);
  if (dbf::record_count(table.get()) > 0) dbf::go_to_record(table.get(), 0);
  for (int seen = 0; dbf::on_record(table.get()) && seen < kMostRecordsScanned; ++seen) {
    read_every_field(table.get());
    dbf::skip_records(table.get(), 1);
  }
  if (mode == dbf::kForUpdate) {
    dbf::append_record(table.get());
    for (const dbf::Field& field : dbf::fields(table.get()))
      if (field.type == 'C') dbf::put_string(table.get(), field.name, "fuzz");
    dbf::write_record(table.get());
  }
  dbf::close_table(table.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  const std::string path = scratch_directory() + "table.dbf";
  if (std::FILE* file = os::open_file(path, "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  run_once([&] {
    scan(path, dbf::kReadOnly);
    scan(path, dbf::kForUpdate);
    scan(path, dbf::kReadOnly);
  });
  return 0;
}
