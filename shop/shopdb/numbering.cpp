/*
 * Hands out the record count as the next number, or nothing past 999999.
 */
#include "shop/shopdb/numbering.h"

#include "dbf/table.h"

namespace shop {

std::optional<int> next_number(dbf::Table* table) {
  const int count = dbf::record_count(table);
  if (count > kLargestRowNumber) return std::nullopt;
  return count;
}

}  // namespace shop
