#include "shop/catalogue/items_table.h"

#include <algorithm>
#include <cstdio>

#include "shop/common/log.h"
#include "shop/common/paths.h"
#include "shop/dbf/fields.h"
#include "shop/port/process.h"

std::unique_ptr<DbfTable> open_items_table(const std::string& database_dir, const UnreadableReport& unreadable) {
  if (!can_open(database_dir, "items.dbf", "r")) {
    log_error(unreadable.tag, unreadable.log_format, database_dir.c_str());
    std::printf("Could not read from file '%sitems.dbf'. Please check permissions.\n", database_dir.c_str());
    port::end_process(-1);
  }
  return dbfopen_in(database_dir, "items", kDbfReadOnly);
}

void for_each_item(DbfTable* table, const DbfPredicate& covered, const std::function<void(DbfTable*)>& visit) {
  if (dbcount(table) > 0) gorec(table, 0);
  while (locaterec(table, covered)) {
    visit(table);
    skiprec(table, 1);
  }
}

int widen_price_columns(DbfTable* table, int price_columns) { return std::max(price_columns, iGF(table, "prices")); }

CoveredItems collect_items(DbfTable* table, const DbfPredicate& covered) {
  CoveredItems items;
  for_each_item(table, covered, [&](DbfTable* item) {
    items.price_columns = widen_price_columns(item, items.price_columns);
    items.records.push_back(item->record);
  });
  return items;
}

void use_record(DbfTable* table, const std::string& record) { table->record = record; }
