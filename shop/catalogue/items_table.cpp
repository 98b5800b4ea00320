#include "shop/catalogue/items_table.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "shop/common/log.h"
#include "base/paths.h"
#include "dbf/fields.h"
#include "os/process.h"

std::unique_ptr<DbfTable> open_items_table(const std::string& database_dir, const UnreadableReport& unreadable) {
  if (!can_open(database_dir, "items.dbf", "r")) {
    log_error(unreadable.tag, unreadable.log_format, database_dir.c_str());
    std::printf("Could not read from file '%sitems.dbf'. Please check permissions.\n", database_dir.c_str());
    os::end_process(-1);
  }
  return dbfopen_in(database_dir, "items", kDbfReadOnly);
}

void for_each_item(DbfTable* table, const DbfPredicate& covered, const DbfVisit& visit) {
  if (dbcount(table) > 0) gorec(table, 0);
  while (locaterec(table, covered)) {
    visit(table);
    skiprec(table, 1);
  }
}

void for_each_in_catalogue(DbfTable* table, std::string_view catalogue, const DbfVisit& visit) {
  if (dbcount(table) > 0) gorec(table, 0);
  const FieldSearch in_catalogue = text_search(table, "database", catalogue);
  for_each_where(table, in_catalogue.first_candidate, in_catalogue.accept, visit);
}

void PriceColumns::widen(DbfTable* table) {
  if (field_ == nullptr) {
    const DbfField* field = find_field(table, "prices");
    if (field != nullptr && field->type == 'N' && field->decimals == 0) field_ = field;
  }
  // Any other form, and a missing field or one of another type, is iGF's to
  // read or to end the run with.
  std::optional<int> plain = field_ != nullptr ? plain_integer_in(table->record.data(), *field_) : std::nullopt;
  count_ = std::max(count_, plain ? *plain : iGF(table, "prices"));
}

CoveredItems collect_items(DbfTable* table, const DbfPredicate& covered) {
  PriceColumns price_columns;
  CoveredItems items;
  for_each_item(table, covered, [&](DbfTable* item) {
    price_columns.widen(item);
    items.records.push_back(item->current);
  });
  items.price_columns = price_columns.count();
  return items;
}
