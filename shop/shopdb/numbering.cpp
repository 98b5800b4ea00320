#include "shop/shopdb/numbering.h"

#include "dbf/table.h"

std::optional<int> next_number(DbfTable* table) {
  const int count = dbcount(table);
  if (count > kLargestRowNumber) return std::nullopt;
  return count;
}
