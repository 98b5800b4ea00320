#include "shop/shopdb/order_commands.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "shop/front/readers.h"
#include "shop/front/response_buffer.h"
#include "shop/shopdb/customer.h"
#include "shop/shopdb/numbering.h"
#include "shop/shopdb/orders.h"
#include "shop/shopdb/request_args.h"

namespace {

constexpr std::size_t kItemMaxChars = 255;  // the value column

void store_order(ShopDatabase& database, int number, const std::string& user_id, const std::string& text,
                 const std::vector<std::string>& items) {
  dbf::Table* orders = database.orders.get();
  const int customer_number = dbf::get_int(database.users.get(), "id");
  dbf::append_record(orders);
  dbf::put_int(orders, "id", number);
  dbf::put_int(orders, "uid", customer_number);
  dbf::put_string(orders, "uname", user_id);
  dbf::put_string(orders, "info", "no=" + std::to_string(number) + "|" + text);
  dbf::write_record(orders);

  dbf::Table* values = database.order_values.get();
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
  if (!next) return Placing::kTableFull;
  number = *next;
  store_order(database, number, user_id, text, items);
  log_access("ORDER", "number %d from user %s", number, user_id.c_str());
  return Placing::kStored;
}

// Puts the listing of the customer's orders, or of all orders without one,
// into the response; false when there is no such customer.
bool list_orders(const std::string& database_dir, const std::optional<std::string>& user_id) {
  ShopDatabase database = open_database(database_dir);
  std::optional<int> customer_id;
  if (user_id) {
    if (!find_user(database, *user_id)) return false;
    customer_id = dbf::get_int(database.users.get(), "id");
  }
  add_order_listing(database, active_order_numbers(database, customer_id));
  return true;
}

void answer_listing() {
  std::printf("Ok\n");
  resp_print();
}

void delete_order(const std::string& database_dir, int number) {
  ShopDatabase database = open_database(database_dir);
  if (!find_order(database, number)) return;
  dbf::delete_record(database.orders.get());
  log_access("DELORDER", "Order #%d was deleted", number);
}

// False when there is no such order.
bool update_order(const std::string& database_dir, int number, const std::string& text) {
  ShopDatabase database = open_database(database_dir);
  if (!find_order(database, number)) return false;
  dbf::put_string(database.orders.get(), "info", text);
  dbf::write_record(database.orders.get());
  log_access("UPDATEORDER", "Order #%d was updated", number);
  return true;
}

}  // namespace

void cmd_neworder(const std::string& database_dir) {
  const std::string user_id = read_user_id();
  const std::string text = read_arg(kTextMaxChars);
  const int count = leading_number(read_arg(kLineMaxChars));
  if (count < 0) {
    log_error("ORDER", "Not enough mem to alloc array of %d char*\n", count);
    std::printf("Not enough memory for items list\n");
    return;
  }
  const std::size_t limit = request_limits().order_lines;
  if (static_cast<std::size_t>(count) > limit) {
    log_error("ORDER", "failed. Too many items: %d, at most %zu", count, limit);
    std::printf("Too many items, at most %zu\n", limit);
    return;
  }
  std::vector<std::string> items;
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (read_whole_line(request_stream(), line, kItemMaxChars) < 0) {
      log_error("ORDER", "failed. Wrong number of items");
      std::printf("Wrong number of items\n");
      return;
    }
    items.push_back(line);
  }

  int number = 0;
  switch (place_order(database_dir, user_id, text, items, number)) {
    case Placing::kUnknownUser:
      std::printf("Unknown user %s", user_id.c_str());
      log_error("ORDER", "failed. Unknown user %s", user_id.c_str());
      log_access("ORDER", "failed. Unknown user %s", user_id.c_str());
      return;
    case Placing::kTableFull:
      std::printf("Order table is full\n");
      log_error("ORDER", "failed. Order table is full, order of user %s not stored", user_id.c_str());
      log_access("ORDER", "failed. Order table is full, order of user %s not stored", user_id.c_str());
      return;
    case Placing::kStored:
      std::printf("Ok\n%d\n", number);
  }
}

void cmd_userorders(const std::string& database_dir) {
  const std::string user_id = read_user_id();
  if (!list_orders(database_dir, user_id)) {
    std::printf("User %s not found\n", user_id.c_str());
    log_error("USERORDERS", "failed. User %s not found", user_id.c_str());
    log_access("USERORDERS", "failed. User %s not found", user_id.c_str());
    return;
  }
  answer_listing();
}

void cmd_allorders(const std::string& database_dir) {
  list_orders(database_dir, std::nullopt);
  answer_listing();
}

void cmd_delorder(const std::string& database_dir) {
  const int number = leading_number(read_arg(kLineMaxChars));
  delete_order(database_dir, number);
  std::printf("Ok\n");
}

void cmd_updorder(const std::string& database_dir) {
  const int number = leading_number(read_arg(kLineMaxChars));
  const std::string text = read_arg(kTextMaxChars);
  if (!update_order(database_dir, number, text)) {
    std::printf("Order %d not found for update\n", number);
    return;
  }
  std::printf("Ok\n");
}
