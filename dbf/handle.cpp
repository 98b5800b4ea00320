#include "dbf/handle.h"

#include "base/fatal.h"

DbfTable::~DbfTable() {
  if (file) std::fclose(file);
}

void require_open(const DbfTable* table, const char* label) {
  if (!table || !table->file) checkf(false, "%s: dbf not open", label);
}
