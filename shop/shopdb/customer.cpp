#include "shop/shopdb/customer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shop/common/log.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/stored_bytes.h"
#include "dbf/table.h"
#include "shop/shopdb/admin_password.h"
#include "shop/shopdb/layout.h"

namespace {

void go_to_first(DbfTable* table) {
  if (dbcount(table) > 0) gorec(table, 0);
}

// Calls `visit` on each active row of `table` whose id field is `id`.
template <typename Visit>
void for_each_row_of(DbfTable* table, int id, Visit visit) {
  go_to_first(table);
  while (locate_integer(table, "id", id)) {
    visit();
    skiprec(table, 1);
  }
}

}  // namespace

bool find_user(ShopDatabase& database, std::string_view user_id) {
  DbfTable* users = database.users.get();
  go_to_first(users);
  return locate_text(users, "userid", user_id) == 1;
}

bool check_login(ShopDatabase& database, const std::string& user_id, const std::string& password) {
  if (!find_user(database, user_id)) {
    log_access("LOGIN", "failed. User %s not found", user_id.c_str());
    return false;
  }
  if (password.substr(0, kPasswordWidth) == sGF(database.users.get(), "password")) {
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
  DbfTable* users = database.users.get();
  if (find_user(database, user_id)) return false;
  appendrec(users);
  iPF(users, "id", number);
  bPF(users, "userid", user_id);
  bPF(users, "password", password);
  writerec(users);
  return true;
}

void load_user(ShopDatabase& database, Customer& customer) {
  DbfTable* users = database.users.get();
  customer.id = iGF(users, "id");
  customer.email = sGF(users, "email");
  customer.name = sGF(users, "name");
  DbfTable* values = database.user_values.get();
  for_each_row_of(values, customer.id, [&] {
    std::string_view name = sGF_view(values, "name");
    std::string_view value = sGF_view(values, "value");
    if (!nvl_set(customer.pairs, name, value)) nvl_add(customer.pairs, name, value);
  });
}

std::optional<StorePlan> plan_store(ShopDatabase& database, Customer& customer, std::size_t max_pairs) {
  DbfTable* values = database.user_values.get();
  StorePlan plan;
  std::size_t rows = 0;  // the customer's rows as they stand
  for_each_row_of(values, customer.id, [&] {
    rows += 1;
    if (NameValuePair* pair = nvl_find(customer.pairs, sGF_view(values, "name"))) {
      pair->mark = 1;
      plan.updates.emplace_back(values->current, pair);
    }
  });
  const std::size_t appended = static_cast<std::size_t>(
      std::count_if(customer.pairs.pairs.begin(), customer.pairs.pairs.end(), [](const NameValuePair& pair) {
        return !pair.mark;
      }));
  if (rows + appended > max_pairs) {
    nvl_unmark(customer.pairs);
    return std::nullopt;
  }
  return plan;
}

UndoJournal what_a_store_overwrites(ShopDatabase& database, const StorePlan& plan) {
  DbfTable* users = database.users.get();
  DbfTable* values = database.user_values.get();
  UndoJournal journal;
  keep(journal, kUserTable, stored_header(users));
  keep(journal, kUserTable, stored_record(users, users->current));
  keep(journal, kUserValuesTable, stored_header(values));
  for (const auto& [record_number, pair] : plan.updates)
    keep(journal, kUserValuesTable, stored_record(values, record_number));
  return journal;
}

void apply_store(ShopDatabase& database, Customer& customer, const StorePlan& plan) {
  DbfTable* values = database.user_values.get();
  DbfTable* users = database.users.get();
  bPF(users, "email", customer.email);
  bPF(users, "name", customer.name);
  writerec(users);
  for (const auto& [record_number, pair] : plan.updates) {
    gorec(values, record_number);
    bPF(values, "value", pair->value);
    writerec(values);
  }
  for (NameValuePair& pair : customer.pairs.pairs) {
    if (pair.mark) continue;
    appendrec(values);
    iPF(values, "id", customer.id);
    bPF(values, "name", pair.name);
    bPF(values, "value", pair.value);
    writerec(values);
  }
  nvl_unmark(customer.pairs);
}

bool store_user(ShopDatabase& database, Customer& customer, std::size_t max_pairs) {
  const std::optional<StorePlan> plan = plan_store(database, customer, max_pairs);
  if (plan) apply_store(database, customer, *plan);
  return plan.has_value();
}
