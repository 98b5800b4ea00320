/*
 * Reads and writes customer accounts: a user.dbf row found by user id, plus the customer's
 * name/value pairs held in uval.dbf rows whose id field carries the customer's number. find_user
 * positions the user table on a row, and check_login, load_user and the store steps then act on
 * that current row, so a lookup or add_user must come first. A store is split in two. plan_store
 * marks each pair that already has a row and records that row's number. apply_store then rewrites
 * those rows, appends the unmarked pairs and clears the marks.
 */
#include "shop/shopdb/customer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/stored_bytes.h"
#include "dbf/table.h"
#include "shop/common/log.h"
#include "shop/shopdb/admin_password.h"
#include "shop/shopdb/layout.h"

namespace shop {

namespace {

// Moves to row 0 so that a following search starts at the top; an empty table has no row to go to,
// so its position is left as it is.
void go_to_first(dbf::Table* table) {
  if (dbf::record_count(table) > 0) dbf::go_to_record(table, 0);
}

// Calls `visit` on each active row of `table` whose id field is `id`.
template <typename Visit>
void for_each_row_of(dbf::Table* table, int id, Visit visit) {
  go_to_first(table);
  while (dbf::locate_int(table, "id", id)) {
    visit();
    // Stepping one row past the match lets the next locate continue below it rather than stop on
    // the same row again.
    dbf::skip_records(table, 1);
  }
}

}  // namespace

bool find_user(ShopDatabase& database, std::string_view user_id) {
  dbf::Table* users = database.users.get();
  go_to_first(users);
  // Only a result of exactly 1 counts as found; starting from row 0 keeps an earlier lookup's
  // position from hiding a row above it.
  return dbf::locate_string(users, "userid", user_id) == 1;
}

bool check_login(ShopDatabase& database, const std::string& user_id, const std::string& password) {
  if (!find_user(database, user_id)) {
    log_access("LOGIN", "failed. User %s not found", user_id.c_str());
    return false;
  }
  // The column holds kPasswordWidth characters, so the typed password is cut to that width first;
  // a 25-character entry is compared by its first 20.
  if (password.substr(0, kPasswordWidth) == dbf::get_string(database.users.get(), "password")) {
    log_access("LOGIN", "successful. User %s", user_id.c_str());
    return true;
  }
  // An administrator password that was never set opens no account.
  if (const std::optional<std::string> admin = admin_password(database);
      admin && !admin->empty() && password == *admin) {
    log_access("LOGIN", "successful. Admin password entered for user %s", user_id.c_str());
    return true;
  }
  log_access("LOGIN", "failed. Invalid password for user %s", user_id.c_str());
  return false;
}

bool add_user(ShopDatabase& database, int number, std::string_view user_id, std::string_view password) {
  dbf::Table* users = database.users.get();
  // The user id is checked before anything is appended, so add_user never writes a second row for
  // a taken id.
  if (find_user(database, user_id)) return false;
  dbf::append_record(users);
  dbf::put_int(users, "id", number);
  dbf::put_string(users, "userid", user_id);
  dbf::put_string(users, "password", password);
  dbf::write_record(users);
  return true;
}

void load_user(ShopDatabase& database, Customer& customer) {
  dbf::Table* users = database.users.get();
  customer.id = dbf::get_int(users, "id");
  customer.email = dbf::get_string(users, "email");
  customer.name = dbf::get_string(users, "name");
  dbf::Table* values = database.user_values.get();
  for_each_row_of(values, customer.id, [&] {
    std::string_view name = dbf::get_string_view(values, "name");
    std::string_view value = dbf::get_string_view(values, "value");
    // A name seen again overwrites the earlier value instead of adding a second entry.
    if (!nvl_set(customer.pairs, name, value)) nvl_add(customer.pairs, name, value);
  });
}

std::optional<StorePlan> plan_store(ShopDatabase& database, Customer& customer, std::size_t max_pairs) {
  dbf::Table* values = database.user_values.get();
  StorePlan plan;
  std::size_t rows = 0;  // the customer's rows as they stand
  for_each_row_of(values, customer.id, [&] {
    rows += 1;
    if (NameValuePair* pair = nvl_find(customer.pairs, dbf::get_string_view(values, "name"))) {
      // The mark tells the count below and apply_store that this pair already has a row and needs
      // no append.
      pair->mark = 1;
      plan.updates.emplace_back(dbf::record_number(values), pair);
    }
  });
  // Unmarked pairs are the ones apply_store will append; 3 stored rows plus 2 unmarked pairs make
  // 5, which is refused when max_pairs is 4.
  const std::size_t appended = static_cast<std::size_t>(std::count_if(
      customer.pairs.pairs.begin(), customer.pairs.pairs.end(), [](const NameValuePair& pair) { return !pair.mark; }));
  if (rows + appended > max_pairs) {
    // Clearing the marks on refusal lets a later plan for the same customer start from none.
    nvl_unmark(customer.pairs);
    return std::nullopt;
  }
  return plan;
}

UndoJournal what_a_store_overwrites(ShopDatabase& database, const StorePlan& plan) {
  dbf::Table* users = database.users.get();
  dbf::Table* values = database.user_values.get();
  UndoJournal journal;
  keep(journal, kUserTable, dbf::stored_header(users));
  // The saved user row is the current one, which apply_store rewrites, so the table must stay on
  // that row between the calls.
  keep(journal, kUserTable, dbf::stored_record(users, dbf::record_number(users)));
  keep(journal, kUserValuesTable, dbf::stored_header(values));
  for (const auto& [record_number, pair] : plan.updates)
    keep(journal, kUserValuesTable, dbf::stored_record(values, record_number));
  return journal;
}

void apply_store(ShopDatabase& database, Customer& customer, const StorePlan& plan) {
  dbf::Table* values = database.user_values.get();
  dbf::Table* users = database.users.get();
  dbf::put_string(users, "email", customer.email);
  dbf::put_string(users, "name", customer.name);
  dbf::write_record(users);
  for (const auto& [record_number, pair] : plan.updates) {
    // Planning moved the table's position, so each planned row is reached again by its number.
    dbf::go_to_record(values, record_number);
    dbf::put_string(values, "value", pair->value);
    dbf::write_record(values);
  }
  for (NameValuePair& pair : customer.pairs.pairs) {
    if (pair.mark) continue;
    dbf::append_record(values);
    dbf::put_int(values, "id", customer.id);
    dbf::put_string(values, "name", pair.name);
    dbf::put_string(values, "value", pair.value);
    dbf::write_record(values);
  }
  nvl_unmark(customer.pairs);
}

bool store_user(ShopDatabase& database, Customer& customer, std::size_t max_pairs) {
  const std::optional<StorePlan> plan = plan_store(database, customer, max_pairs);
  if (plan) apply_store(database, customer, *plan);
  return plan.has_value();
}

}  // namespace shop
