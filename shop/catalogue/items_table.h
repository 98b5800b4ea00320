// The merchant's catalogue, the table "items.dbf" in the database directory,
// as the listing and search commands read it: read-only, never changed.
//
// `open_items_table` first probes that the file can be read. If it cannot, it
// writes `unreadable.log_format` (with the directory as its one argument) to
// the error log under `unreadable.tag` and ends the run (base/fatal.h) with
// "Could not read from file '<directory>items.dbf'. Please check
// permissions." and status -1. Otherwise the table is open and stands on its first active record.
//
// `for_each_item` visits, in record order, every active record that `covered`
// accepts; `for_each_in_catalogue` every active record whose "database" field
// equals `catalogue` (tested where the field lies, see locate_string), with the
// fatal ends of get_string. `PriceColumns` follows the largest "prices" value of the
// records shown to it (get_int's value and fatal ends; 0 when none is above 0),
// with the field looked up once. `collect_items` keeps the numbers of the
// covered records, in record order, with their price columns.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/records.h"
#include "dbf/scan.h"
#include "dbf/table.h"

namespace shop {

struct UnreadableReport {
  const char* tag;
  const char* log_format;
};

dbf::TablePtr open_items_table(const std::string& database_dir, const UnreadableReport& unreadable);

void for_each_item(dbf::Table* table, const dbf::Predicate& covered, const dbf::Visit& visit);
void for_each_in_catalogue(dbf::Table* table, std::string_view catalogue, const dbf::Visit& visit);

class PriceColumns {
 public:
  // With the table's current record.
  void widen(dbf::Table* table);
  int count() const { return count_; }

 private:
  const dbf::Field* field_ = nullptr;
  int count_ = 0;
};

struct CoveredItems {
  int price_columns = 0;
  std::vector<int> records;
};

CoveredItems collect_items(dbf::Table* table, const dbf::Predicate& covered);

}  // namespace shop
