// Customer accounts: a row of user.dbf (number, user id, password, e-mail,
// name) and any number of name/value pairs in uval.dbf under its number.
//
// All of these work on an open database. `find_user` leaves the user table on
// the active row whose user id equals `user_id` exactly (case included).
// `check_login` accepts the account's own password (compared with the 20
// characters that the column holds, as it came: a trailing blank never
// matches) or the administrator password (compared whole) once one is set,
// and logs one LOGIN line in the access log either way. While the
// administrator password is empty it opens no account, so the empty password
// of a new shop opens nothing. `add_user` appends a row numbered
// `number` (see numbering.h) unless the user id is taken, and stands on it.
// `load_user` fills a customer's number, email and name from the current
// user row, and its pairs (a repeated pair name keeps its first place and
// last value); the user id and password stay in the row, where
// `find_user` and `check_login` read them. `store_user`
// writes email and name into the current user row, updates the customer's
// pair rows whose names it carries and appends rows for its other pairs;
// when the customer would then have more than `max_pairs` pair rows (rows as
// stored: a name cut to its column matches no longer name and adds a row
// each time), it writes nothing and returns false.
//
// `store_user` is `plan_store` (the rows it would rewrite, with the pairs
// they take marked; nothing, marks cleared, when over the bound) followed by
// `apply_store` (the writes). In between, `what_a_store_overwrites` keeps
// the bytes the writes will overwrite, for an undo journal (undo_journal.h):
// the headers of user.dbf and uval.dbf, the current user row and the rows
// the plan rewrites.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shop/common/name_value_list.h"
#include "shop/shopdb/database.h"
#include "shop/shopdb/undo_journal.h"

namespace shop {

struct Customer {
  int id = 0;
  std::string email;
  std::string name;
  NameValueList pairs;
};

bool find_user(ShopDatabase& database, std::string_view user_id);
bool check_login(ShopDatabase& database, const std::string& user_id, const std::string& password);
bool add_user(ShopDatabase& database, int number, std::string_view user_id, std::string_view password);
void load_user(ShopDatabase& database, Customer& customer);
bool store_user(ShopDatabase& database, Customer& customer, std::size_t max_pairs);

struct StorePlan {
  std::vector<std::pair<int, const NameValuePair*>> updates;  // record number in uval.dbf, its new value
};

std::optional<StorePlan> plan_store(ShopDatabase& database, Customer& customer, std::size_t max_pairs);
UndoJournal what_a_store_overwrites(ShopDatabase& database, const StorePlan& plan);
void apply_store(ShopDatabase& database, Customer& customer, const StorePlan& plan);

}  // namespace shop
