// Orders: a row of ord.dbf (number, customer number, user id, text) and its
// item lines in oval.dbf ("item0", "item1", ... under the order number).
// A deleted order keeps its rows, marked, so numbers are never reused.
//
// `find_order` leaves the order table on the first active row numbered `n`.
// `active_order_numbers` gives the numbers of the active order rows in file
// order: all of them, or only those of the customer numbered `customer_id`.
// `hold_order_listing` adds to the reply's held text, for each number in turn:
// the user id stored with the order, its text and each item line, one per
// line, then an empty line. The listing reads each table once, however many
// orders it lists.
#pragma once
#include <optional>
#include <vector>

#include "shop/front/reply.h"
#include "shop/shopdb/database.h"

namespace shop {

bool find_order(ShopDatabase& database, int n);
std::vector<int> active_order_numbers(ShopDatabase& database, std::optional<int> customer_id);
void hold_order_listing(ShopDatabase& database, const std::vector<int>& numbers, Reply& reply);

}  // namespace shop
