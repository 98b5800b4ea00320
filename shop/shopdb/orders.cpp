/*
 * Finds, gathers and lists orders from the order table and its item table. `find_order` rewinds
 * the order table before locating a number, and `active_order_numbers` scans the active rows for
 * numbers. `hold_order_listing` takes such numbers and builds the listing with one pass over each
 * table: it seeds a map with the wanted numbers, fills each from its first active order row,
 * merges item rows into each order's name/value list, then writes the orders out in the order of
 * the given numbers. A number with no active row is listed with an empty user id, empty text and
 * no items.
 */
#include "shop/shopdb/orders.h"

#include <string>
#include <unordered_map>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "dbf/table.h"
#include "shop/common/name_value_list.h"

namespace shop {

namespace {

// Calls `visit` on every active row of `table`, in file order.
template <typename Visit>
void for_each_active_row(dbf::Table* table, Visit visit) {
  // An empty table is never positioned, so the loop visits nothing there.
  if (dbf::record_count(table) == 0) return;
  for (dbf::go_to_record(table, 0); dbf::on_record(table); dbf::skip_records(table, 1)) visit();
}

struct ListedOrder {
  bool found = false;
  std::string uname;
  std::string info;
  NameValueList items;
};

}  // namespace

bool find_order(ShopDatabase& database, int n) {
  dbf::Table* orders = database.orders.get();
  // Rewinds so the search starts at the first row; on an empty table the position is left alone
  // and only the locate result decides.
  if (dbf::record_count(orders) > 0) dbf::go_to_record(orders, 0);
  return dbf::locate_int(orders, "id", n) == 1;
}

std::vector<int> active_order_numbers(ShopDatabase& database, std::optional<int> customer_id) {
  dbf::Table* orders = database.orders.get();
  std::vector<int> numbers;
  for_each_active_row(orders, [&] {
    if (!customer_id || dbf::int_equals(orders, "uid", *customer_id)) numbers.push_back(dbf::get_int(orders, "id"));
  });
  return numbers;
}

void hold_order_listing(ShopDatabase& database, const std::vector<int>& numbers, Reply& reply) {
  std::unordered_map<int, ListedOrder> listed;
  // Seeding every wanted number lets both scans drop rows of other orders with one lookup; a
  // number given twice shares one entry and is listed each time it appears.
  for (int n : numbers) listed[n];

  dbf::Table* orders = database.orders.get();
  for_each_active_row(orders, [&] {
    auto order = listed.find(dbf::get_int(orders, "id"));
    if (order == listed.end() || order->second.found) return;  // the first row of a number counts
    order->second.found = true;
    order->second.uname = dbf::get_string_view(orders, "uname");
    order->second.info = dbf::get_string_view(orders, "info");
  });
  dbf::Table* items = database.order_values.get();
  for_each_active_row(items, [&] {
    auto order = listed.find(dbf::get_int(items, "id"));
    if (order == listed.end()) return;
    std::string_view name = dbf::get_string_view(items, "name");
    std::string_view value = dbf::get_string_view(items, "value");
    // When nvl_set reports false the pair is appended with nvl_add, so items are listed in the
    // order the list keeps them.
    if (!nvl_set(order->second.items, name, value)) nvl_add(order->second.items, name, value);
  });

  std::string text;
  for (int n : numbers) {
    // Every number was seeded above, so operator[] finds an entry here and inserts nothing.
    const ListedOrder& order = listed[n];
    text.append(order.uname).append("\n").append(order.info).append("\n");
    // Only the values are written; the item names serve just to key the merge.
    for (const NameValuePair& item : order.items.pairs) text.append(item.value).append("\n");
    text.append("\n");
  }
  reply.hold(text);
}

}  // namespace shop
