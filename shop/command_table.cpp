#include "shop/command_table.h"

#include "shop/catalogue/listings.h"
#include "shop/catalogue/search.h"
#include "shop/front/banners.h"
#include "shop/mail/pgp_mail_command.h"
#include "shop/payment/payment_commands.h"
#include "shop/shopdb/account_commands.h"
#include "shop/shopdb/admin_password.h"
#include "shop/shopdb/order_commands.h"

namespace {

const CommandEntry kCommands[] = {
    {"CHECK", cmd_check, 0},
    {"LOGIN", cmd_login, 0},
    {"NEWUSER", cmd_newuser, 1},
    {"UPDATE", cmd_update, 1},
    {"NEWORDER", cmd_neworder, 1},
    {"USERORDERS", cmd_userorders, 1},
    {"ALLORDERS", cmd_allorders, 1},
    {"DELORDER", cmd_delorder, 1},
    {"UPDORDER", cmd_updorder, 1},
    {"CHECKPWD", cmd_checkpwd, 0},
    {"SETPWD", cmd_setpwd, 1},
    {"DB_GETITEMS", cmd_db_getitems, 0},
    {"DB_GETCATEGORYLIST", cmd_db_getcategorylist, 0},
    {"DB_GETCATEGORY", cmd_db_getcategory, 0},
    {"VERSION", cmd_version, 0},
    {"MAIL", cmd_mail_with_pgp, 0},
    {"VALIDATE_CYBERCASH", cmd_validate_cybercash, 0},
    {"VALIDATE_SIMPLE", cmd_validate_simple, 0},
    {"DB_SEARCH_ID", cmd_db_search_id, 0},
    {"DB_SEARCH", cmd_db_search, 0},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }
