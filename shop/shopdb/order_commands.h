// The order commands.
//
// NEWORDER <user id> <text> <count> <count item lines>: stores the order of
//   an existing customer (no password asked) under the next number and
//   answers "Ok" and the number (access: ORDER "number <n> from user <id>").
//   All lines are read before the database is opened, so a refused request
//   stores nothing: "Wrong number of items" when the input ends early,
//   "Not enough memory for items list" for a negative count, "Unknown user
//   <id>" (without a line feed) when there is no such account. The stored
//   text is "no=<n>|<text>", cut to 200 characters; item lines are cut to
//   their 255, a longer line being one item all the same. A count above
//   TRADEWELL_MAX_ORDER_LINES (common/limits.h) is refused as soon as it is
//   read: "Too many items, at most <limit>" (error: ORDER "failed. Too many
//   items: <count>, at most <limit>"). On an order table that counts a
//   million rows the answer is "Order table is full" (error and access:
//   ORDER "failed. Order table is full, order of user <id> not stored"; see
//   numbering.h).
// USERORDERS <user id>: "Ok" and the listing of the customer's orders (see
//   orders.h), or "User <id> not found".
// ALLORDERS: "Ok" and the listing of every active order.
// DELORDER <n>: marks order n deleted (access: DELORDER "Order #<n> was
//   deleted"); "Ok" whether or not there was such an order.
// UPDORDER <n> <text>: replaces the order's text as sent (access: UPDATEORDER
//   "Order #<n> was updated"), or "Order <n> not found for update".
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_neworder(Request& request, Reply& reply);
void cmd_userorders(Request& request, Reply& reply);
void cmd_allorders(Request& request, Reply& reply);
void cmd_delorder(Request& request, Reply& reply);
void cmd_updorder(Request& request, Reply& reply);

}  // namespace shop
