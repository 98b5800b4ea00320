/*
 * Opens the items table read-only after checking that it can be read, walks its active records
 * either by a predicate or by catalogue name, and tracks the largest price-column count over the
 * records it is shown. Both walkers first go back to record 0, so callers need not position the
 * table. collect_items builds on for_each_item and passes each visited record to one PriceColumns
 * before keeping its number. PriceColumns reads the table's current record, so widen must be
 * called while the table stands on that record.
 */
#include "shop/catalogue/items_table.h"

#include <algorithm>
#include <optional>

#include "base/fatal.h"
#include "base/paths.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "shop/common/log.h"

namespace shop {

dbf::TablePtr open_items_table(const std::string& database_dir, const UnreadableReport& unreadable) {
  // The check comes first so that an unreadable file is logged and ends the run here, with its
  // permissions message.
  if (!base::can_open(database_dir, "items.dbf", "r")) {
    log_error(unreadable.tag, unreadable.log_format, database_dir.c_str());
    base::end_run("Could not read from file '" + database_dir + "items.dbf'. Please check permissions.", -1);
  }
  return dbf::open_table_in(database_dir, "items", dbf::kReadOnly);
}

void for_each_item(dbf::Table* table, const dbf::Predicate& covered, const dbf::Visit& visit) {
  // An empty table is left where it is; go_to_record is called only when record 0 exists.
  if (dbf::record_count(table) > 0) dbf::go_to_record(table, 0);
  while (dbf::locate_record(table, covered)) {
    visit(table);
    dbf::skip_records(table, 1);
  }
}

void for_each_in_catalogue(dbf::Table* table, std::string_view catalogue, const dbf::Visit& visit) {
  if (dbf::record_count(table) > 0) dbf::go_to_record(table, 0);
  const dbf::FieldSearch in_catalogue = dbf::string_search(table, "database", catalogue);
  dbf::for_each_where(table, in_catalogue.first_candidate, in_catalogue.accept, visit);
}

void PriceColumns::widen(dbf::Table* table) {
  // The field is kept only when it is numeric without decimals, and the lookup happens once;
  // otherwise every call falls back to get_int.
  if (field_ == nullptr) {
    const dbf::Field* field = dbf::find_field(table, "prices");
    if (field != nullptr && field->type == 'N' && field->decimals == 0) field_ = field;
  }
  // Any other form, and a missing field or one of another type, is get_int's to
  // read or to end the run with.
  std::optional<int> plain =
      field_ != nullptr ? dbf::plain_integer_in(dbf::record_bytes(table), *field_) : std::nullopt;
  // The max keeps the largest value seen, so records with 0 or a negative value change nothing;
  // for example, the values 2, 0, 3 leave 3.
  count_ = std::max(count_, plain ? *plain : dbf::get_int(table, "prices"));
}

CoveredItems collect_items(dbf::Table* table, const dbf::Predicate& covered) {
  PriceColumns price_columns;
  CoveredItems items;
  for_each_item(table, covered, [&](dbf::Table* item) {
    price_columns.widen(item);
    items.records.push_back(dbf::record_number(item));
  });
  items.price_columns = price_columns.count();
  return items;
}

}  // namespace shop
