// Fuzz target: a table file from outside (the merchant's items.dbf, or any
// table a damaged disk left). The bytes become a table file that is opened,
// scanned field by field, extended by a record and closed, then scanned again.
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "os/file.h"

namespace {

constexpr int kMostRecordsScanned = 2000;

void read_every_field(DbfTable* table) {
  for (const DbfField& field : table->fields) {
    GF(table, field.name);
    if (field.type == 'N') xGF(table, field.name);
    if (field.type == 'C') sGF(table, field.name);
  }
}

void scan(const std::string& path, int mode) {
  std::unique_ptr<DbfTable> table = dbfopen(path, mode);
  if (table->record_count > 0) gorec(table.get(), 0);
  for (int seen = 0; dbskipOK(table.get()) && seen < kMostRecordsScanned; ++seen) {
    read_every_field(table.get());
    skiprec(table.get(), 1);
  }
  if (mode == kDbfUpdate) {
    appendrec(table.get());
    for (const DbfField& field : table->fields)
      if (field.type == 'C') bPF(table.get(), field.name, "fuzz");
    writerec(table.get());
  }
  dbfclose(table.get());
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
    scan(path, kDbfReadOnly);
    scan(path, kDbfUpdate);
    scan(path, kDbfReadOnly);
  });
  return 0;
}
