/*
 * Carries out the order commands of a request. Each cmd_ function reads its arguments from the
 * request, then hands them to a helper that opens the database for its own scope. The answer is
 * written only after that helper returns, so the tables are closed before "Ok" goes out. Orders
 * live in ord.dbf, and their item lines live in oval.dbf under the order's number. The ordering
 * customer is found by user id in user.dbf, whose current row supplies the customer number.
 */
#include "shop/shopdb/order_commands.h"

#include <optional>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "shop/common/limits.h"
#include "shop/common/line_readers.h"
#include "shop/common/log.h"
#include "shop/shopdb/customer.h"
#include "shop/shopdb/numbering.h"
#include "shop/shopdb/orders.h"
#include "shop/shopdb/request_args.h"

namespace shop {

namespace {

constexpr std::size_t kItemMaxChars = 255;  // the value column

void store_order(ShopDatabase& database, int number, const std::string& user_id, const std::string& text,
                 const std::vector<std::string>& items) {
  dbf::Table* orders = database.orders.get();
  // find_user has left the users table on the customer's row, so its id is the customer number
  // stored in uid.
  const int customer_number = dbf::get_int(database.users.get(), "id");
  dbf::append_record(orders);
  dbf::put_int(orders, "id", number);
  dbf::put_int(orders, "uid", customer_number);
  dbf::put_string(orders, "uname", user_id);
  // The info column starts with the order number; order 7 with text "abc" stores "no=7|abc".
  dbf::put_string(orders, "info", "no=" + std::to_string(number) + "|" + text);
  dbf::write_record(orders);

  dbf::Table* values = database.order_values.get();
  // Items are named item0, item1 and so on in list order, each row carrying the order number in
  // its id field.
  for (std::size_t i = 0; i < items.size(); ++i) {
    dbf::append_record(values);
    dbf::put_int(values, "id", number);
    dbf::put_string(values, "name", "item" + std::to_string(i));
    dbf::put_string(values, "value", items[i]);
    dbf::write_record(values);
  }
}

// What placing an order did. The functions below own the database: it is
// closed when they return, before the command answers.
enum class Placing { kStored, kUnknownUser, kTableFull };

Placing place_order(const std::string& database_dir, const std::string& user_id, const std::string& text,
                    const std::vector<std::string>& items, int& number) {
  ShopDatabase database = open_database(database_dir);
  if (!find_user(database, user_id)) return Placing::kUnknownUser;
  const std::optional<int> next = next_number(database.orders.get());
  // Refusing here, before any append, leaves both tables untouched once ord.dbf already counts
  // more than 999999 rows.
  if (!next) return Placing::kTableFull;
  number = *next;
  store_order(database, number, user_id, text, items);
  log_access("ORDER", "number %d from user %s", number, user_id.c_str());
  return Placing::kStored;
}

// Holds the listing of the customer's orders, or of all orders without one,
// in the reply; false when there is no such customer.
bool list_orders(const std::string& database_dir, const std::optional<std::string>& user_id, Reply& reply) {
  ShopDatabase database = open_database(database_dir);
  std::optional<int> customer_id;
  if (user_id) {
    if (!find_user(database, *user_id)) return false;
    // Orders are filtered by the customer number from the found user row, not by the user id.
    customer_id = dbf::get_int(database.users.get(), "id");
  }
  hold_order_listing(database, active_order_numbers(database, customer_id), reply);
  return true;
}

void answer_listing(Reply& reply) {
  // The listing was held while the database was open, and is written after "Ok" once list_orders
  // has returned and closed the tables.
  reply.write("Ok\n");
  reply.write_held();
}

void delete_order(const std::string& database_dir, int number) {
  ShopDatabase database = open_database(database_dir);
  // An unknown number deletes and logs nothing, and the command still answers "Ok".
  if (!find_order(database, number)) return;
  dbf::delete_record(database.orders.get());
  log_access("DELORDER", "Order #%d was deleted", number);
}

// False when there is no such order.
bool update_order(const std::string& database_dir, int number, const std::string& text) {
  ShopDatabase database = open_database(database_dir);
  if (!find_order(database, number)) return false;
  // The new text replaces the whole info column, including the "no=" prefix that store_order
  // wrote.
  dbf::put_string(database.orders.get(), "info", text);
  dbf::write_record(database.orders.get());
  log_access("UPDATEORDER", "Order #%d was updated", number);
  return true;
}

}  // namespace

void cmd_neworder(Request& request, Reply& reply) {
  const std::string user_id = read_user_id(request);
  const std::string text = read_arg(request, kTextMaxChars);
  // The item count is the leading number of its own argument line; a negative count ends the
  // command before any item is read or the database opened.
  const int count = leading_number(read_arg(request, kLineMaxChars));
  if (count < 0) {
    log_error("ORDER", "Not enough mem to alloc array of %d char*\n", count);
    reply.write("Not enough memory for items list\n");
    return;
  }
  const std::size_t limit = request_limits().order_lines;
  // count is non-negative here, so the cast cannot wrap; 12 lines against a limit of 10 are
  // refused before any item is read.
  if (static_cast<std::size_t>(count) > limit) {
    log_error("ORDER", "failed. Too many items: %d, at most %zu", count, limit);
    reply.print("Too many items, at most %zu\n", limit);
    return;
  }
  std::vector<std::string> items;
  std::string line;
  for (int i = 0; i < count; ++i) {
    // A request that ends before count item lines are read is refused with nothing stored, because
    // the database is opened only after all items are in.
    if (!request.next_arg(line, kItemMaxChars)) {
      log_error("ORDER", "failed. Wrong number of items");
      reply.write("Wrong number of items\n");
      return;
    }
    items.push_back(line);
  }

  int number = 0;
  // number is set by place_order only on the kStored path.
  switch (place_order(request.database_dir(), user_id, text, items, number)) {
    case Placing::kUnknownUser:
      reply.print("Unknown user %s", user_id.c_str());
      log_error("ORDER", "failed. Unknown user %s", user_id.c_str());
      log_access("ORDER", "failed. Unknown user %s", user_id.c_str());
      return;
    case Placing::kTableFull:
      reply.write("Order table is full\n");
      log_error("ORDER", "failed. Order table is full, order of user %s not stored", user_id.c_str());
      log_access("ORDER", "failed. Order table is full, order of user %s not stored", user_id.c_str());
      return;
    case Placing::kStored:
      reply.print("Ok\n%d\n", number);
  }
}

void cmd_userorders(Request& request, Reply& reply) {
  const std::string user_id = read_user_id(request);
  if (!list_orders(request.database_dir(), user_id, reply)) {
    reply.print("User %s not found\n", user_id.c_str());
    log_error("USERORDERS", "failed. User %s not found", user_id.c_str());
    log_access("USERORDERS", "failed. User %s not found", user_id.c_str());
    return;
  }
  answer_listing(reply);
}

void cmd_allorders(Request& request, Reply& reply) {
  // Without a user id list_orders always returns true, so its result needs no check.
  list_orders(request.database_dir(), std::nullopt, reply);
  answer_listing(reply);
}

void cmd_delorder(Request& request, Reply& reply) {
  const int number = leading_number(read_arg(request, kLineMaxChars));
  delete_order(request.database_dir(), number);
  reply.write("Ok\n");
}

void cmd_updorder(Request& request, Reply& reply) {
  const int number = leading_number(read_arg(request, kLineMaxChars));
  const std::string text = read_arg(request, kTextMaxChars);
  if (!update_order(request.database_dir(), number, text)) {
    reply.print("Order %d not found for update\n", number);
    return;
  }
  reply.write("Ok\n");
}

}  // namespace shop
