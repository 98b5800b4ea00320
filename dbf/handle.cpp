/*
 * Destroying a handle closes any open file; TableDeleter deletes handles.
 */
#include "dbf/handle.h"

namespace dbf {

Table::~Table() {
  if (file) std::fclose(file);
}

void TableDeleter::operator()(Table* table) const { delete table; }

}  // namespace dbf
