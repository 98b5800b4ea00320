// The merchant's catalogue, the table "items.dbf" in the database directory,
// as the listing and search commands read it: read-only, never changed.
//
// `open_items_table` first probes that the file can be read. If it cannot, it
// writes `unreadable.log_format` (with the directory as its one argument) to
// the error log under `unreadable.tag`, answers "Could not read from file
// '<directory>items.dbf'. Please check permissions." and ends the run with
// status -1. Otherwise the table is open and stands on its first active record.
//
// `for_each_item` visits, in record order, every active record that `covered`
// accepts. `collect_items` keeps a copy of each such record together with the
// price columns: the largest "prices" value among them, 0 when none is above 0.
// `use_record` puts a kept copy back into the record buffer, so that field gets
// read it as if the table stood on it; the copies let a command print its
// items in any grouping after a single pass over the file.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shop/dbf/records.h"
#include "shop/dbf/table.h"

struct UnreadableReport {
  const char* tag;
  const char* log_format;
};

std::unique_ptr<DbfTable> open_items_table(const std::string& database_dir, const UnreadableReport& unreadable);

void for_each_item(DbfTable* table, const DbfPredicate& covered, const std::function<void(DbfTable*)>& visit);

struct CoveredItems {
  int price_columns = 0;
  std::vector<std::string> records;
};

CoveredItems collect_items(DbfTable* table, const DbfPredicate& covered);
// The larger of `price_columns` and the current record's "prices".
int widen_price_columns(DbfTable* table, int price_columns);
void use_record(DbfTable* table, const std::string& record);
