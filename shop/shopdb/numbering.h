// Numbers of new customers and orders: the record count of their table when
// the row is added, deleted rows included, so a number is never reused.
//
// The id columns are N 6 and hold numbers up to 999,999. A table that already
// counts a million rows takes no more: `next_number` then gives nothing, and
// the command refuses before it writes a byte.
#pragma once
#include <optional>

#include "dbf/table.h"

namespace shop {

constexpr int kLargestRowNumber = 999999;

std::optional<int> next_number(dbf::Table* table);

}  // namespace shop
