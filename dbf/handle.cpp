#include "dbf/handle.h"

#include "base/fatal.h"

namespace dbf {

Table::~Table() {
  if (file) std::fclose(file);
}

void TableDeleter::operator()(Table* table) const { delete table; }

void require_open(const Table* table, const char* label) {
  if (!table || !table->file) checkf(false, "%s: dbf not open", label);
}

void require_buffer(const Table* table) { check(!table->record.empty(), "No DBF record buffer"); }

void require_in_range(const Table* table, int record_number) {
  checkf(record_number >= 0 && record_number < table->record_count, "Record %d not in DBF range [0..%d]",
         record_number, table->record_count - 1);
}

}  // namespace dbf
