// The account commands. Each reads a user id (see request_args.h) and a
// password (up to 31 characters); NEWUSER and UPDATE then read name=value
// lines, whose email and name also fill the user row's columns of those names.
//
// LOGIN    "Ok", one "name=value" line per pair of the account, "STOP=OK";
//          or "Illegal name or password".
// NEWUSER  "Ok" (access: NEWUSER "successful. User <id> added"); or
//          "User <id> already exists" (access: "failed. User <id> already exists").
// UPDATE   "Ok" after storing email, name and pairs; or "Illegal name or password".
// LOGIN and UPDATE log the login check under LOGIN (customer.h).
//
// NEWUSER and UPDATE refuse a request with more pairs than TRADEWELL_MAX_
// CUSTOMER_PAIRS (common/limits.h) before the database is opened: "Too many
// pairs, at most <limit>" (access: NEWUSER or UPDATE "failed. Too many pairs
// for user <id>, at most <limit>"). NEWUSER on a user table that counts a
// million rows answers "User table is full" (access and error: NEWUSER
// "failed. User table is full, user <id> not added"; see numbering.h).
// Nothing is written by a refused request.
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_login(Request& request, Reply& reply);
void cmd_newuser(Request& request, Reply& reply);
void cmd_update(Request& request, Reply& reply);

}  // namespace shop
