#include "dbf/handle.h"

#include "base/fatal.h"

namespace dbf {

Table::~Table() {
  if (file) std::fclose(file);
}

void require_open(const Table* table, const char* label) {
  if (!table || !table->file) checkf(false, "%s: dbf not open", label);
}

}  // namespace dbf
