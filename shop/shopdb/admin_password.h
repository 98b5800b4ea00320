// The administrator password: the admpwd column (32 characters) of the one
// record of info.dbf. While it is empty, every password passes CHECKPWD and
// SETPWD. Once set, it also opens every customer account (customer.h).
//
// CHECKPWD <password>: "Ok" (access: CHECKPWD "Admin logon") or
//   "Illegal password" (access: "failed. Invalid password", error: "Admin
//   password check failed").
// SETPWD <new> <current>: "Ok" (access: SETPWD "succeded.") or "Illegal
//   password" (access and error: "failed. Invalid password"); the password
//   then stays as it was.
// Passwords are read up to 31 characters and compared exactly.
//
// `admin_password` reads the column of info.dbf's first record. A damaged
// info.dbf that holds no record has no password at all, which opens nothing:
// CHECKPWD and SETPWD refuse every password, and accounts open with their own
// password only.
#pragma once
#include <optional>
#include <string>

#include "shop/front/reply.h"
#include "shop/front/request.h"
#include "shop/shopdb/database.h"

namespace shop {

std::optional<std::string> admin_password(ShopDatabase& database);

void cmd_checkpwd(Request& request, Reply& reply);
void cmd_setpwd(Request& request, Reply& reply);

}  // namespace shop
