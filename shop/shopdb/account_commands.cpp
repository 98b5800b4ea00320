#include "shop/shopdb/account_commands.h"

#include <limits>

#include "dbf/fields.h"
#include "shop/common/limits.h"
#include "shop/common/line_readers.h"
#include "shop/common/log.h"
#include "shop/shopdb/customer.h"
#include "shop/shopdb/numbering.h"
#include "shop/shopdb/request_args.h"
#include "shop/shopdb/undo_journal.h"

namespace shop {

namespace {

struct AccountRequest {
  std::string user_id;
  std::string password;
  Customer customer;
  std::size_t max_pairs = 0;  // the bound on the customer's pairs, read once
};

AccountRequest read_account_request(Request& lines, bool with_pairs) {
  AccountRequest request;
  request.user_id = read_user_id(lines);
  request.password = read_arg(lines, kArgMaxChars);
  request.max_pairs = request_limits().customer_pairs;
  if (with_pairs) lines.read_pairs(request.customer.pairs, request.max_pairs);
  return request;
}

// Answers and logs the refusal of a customer who would have more pairs than
// the request's bound.
void refuse_pairs(Reply& reply, const char* tag, const AccountRequest& request) {
  log_access(tag, "failed. Too many pairs for user %s, at most %zu", request.user_id.c_str(), request.max_pairs);
  reply.print("Too many pairs, at most %zu\n", request.max_pairs);
}

// Refuses, before the database is opened, a request that alone brings more
// pairs than a customer may have; true if it refused.
bool refused_for_pairs(Reply& reply, const char* tag, const AccountRequest& request) {
  if (request.customer.pairs.pairs.size() <= request.max_pairs) return false;
  refuse_pairs(reply, tag, request);
  return true;
}

// The pairs named email and name are kept in the user row too.
void take_columns_from_pairs(Customer& customer) {
  if (const char* email = nvl_get(customer.pairs, "email")) customer.email = email;
  if (const char* name = nvl_get(customer.pairs, "name")) customer.name = name;
}

// What a command did to the customer. The functions that do it own the
// database: it is closed when they return, before the command answers.
enum class AccountOutcome { kDone, kIllegalLogin, kTableFull, kUserExists, kTooManyPairs };

AccountOutcome load_customer(const std::string& database_dir, AccountRequest& request) {
  ShopDatabase database = open_database(database_dir);
  if (!check_login(database, request.user_id, request.password)) return AccountOutcome::kIllegalLogin;
  load_user(database, request.customer);
  return AccountOutcome::kDone;
}

AccountOutcome add_customer(const std::string& database_dir, AccountRequest& request) {
  ShopDatabase database = open_database(database_dir);
  const std::optional<int> number = next_number(database.users.get());
  if (!number) return AccountOutcome::kTableFull;
  if (!add_user(database, *number, request.user_id, request.password)) return AccountOutcome::kUserExists;
  take_columns_from_pairs(request.customer);
  request.customer.id = *number;
  // A new customer has no pairs yet, and the request's own were bounded above.
  store_user(database, request.customer, std::numeric_limits<std::size_t>::max());
  log_access("NEWUSER", "successful. User %s added", request.user_id.c_str());
  return AccountOutcome::kDone;
}

AccountOutcome update_customer(const std::string& database_dir, AccountRequest& request) {
  ShopDatabase database = open_database(database_dir);
  if (!check_login(database, request.user_id, request.password)) return AccountOutcome::kIllegalLogin;
  take_columns_from_pairs(request.customer);
  request.customer.id = dbf::get_int(database.users.get(), "id");
  const std::optional<StorePlan> plan = plan_store(database, request.customer, request.max_pairs);
  if (!plan) return AccountOutcome::kTooManyPairs;
  // Rows are rewritten in place: the journal keeps the old ones until the new
  // are on the disk, so that a run cut short leaves the old customer whole.
  write_undo_journal(database_dir, what_a_store_overwrites(database, *plan));
  apply_store(database, request.customer, *plan);
  close_database(database);
  remove_undo_journal(database_dir);
  return AccountOutcome::kDone;
}

}  // namespace

void cmd_login(Request& lines, Reply& reply) {
  AccountRequest request = read_account_request(lines, false);
  if (load_customer(lines.database_dir(), request) == AccountOutcome::kIllegalLogin) {
    reply.write("Illegal name or password\n");
    return;
  }
  reply.write("Ok\n");
  reply.write(pair_lines(request.customer.pairs));
  reply.write("STOP=OK\n");
}

void cmd_newuser(Request& lines, Reply& reply) {
  AccountRequest request = read_account_request(lines, true);
  if (refused_for_pairs(reply, "NEWUSER", request)) return;
  switch (add_customer(lines.database_dir(), request)) {
    case AccountOutcome::kTableFull:
      log_error("NEWUSER", "failed. User table is full, user %s not added", request.user_id.c_str());
      log_access("NEWUSER", "failed. User table is full, user %s not added", request.user_id.c_str());
      reply.write("User table is full\n");
      return;
    case AccountOutcome::kUserExists:
      log_access("NEWUSER", "failed. User %s already exists", request.user_id.c_str());
      reply.print("User %s already exists\n", request.user_id.c_str());
      return;
    default:
      reply.write("Ok\n");
  }
}

void cmd_update(Request& lines, Reply& reply) {
  AccountRequest request = read_account_request(lines, true);
  if (refused_for_pairs(reply, "UPDATE", request)) return;
  switch (update_customer(lines.database_dir(), request)) {
    case AccountOutcome::kIllegalLogin:
      reply.write("Illegal name or password\n");
      return;
    case AccountOutcome::kTooManyPairs:
      refuse_pairs(reply, "UPDATE", request);
      return;
    default:
      reply.write("Ok\n");
  }
}

}  // namespace shop
