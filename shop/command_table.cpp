/*
 * Maps each request command name to the function that handles it, as a fixed array of name/handler
 * pairs. The array is private to this unit and is reached only through `command_table`. The
 * handlers come from the catalogue, mail, payment and database layers named in the includes.
 */
#include "shop/command_table.h"

#include "shop/catalogue/listings.h"
#include "shop/catalogue/search.h"
#include "shop/front/banners.h"
#include "shop/mail/pgp_mail_command.h"
#include "shop/payment/payment_commands.h"
#include "shop/shopdb/account_commands.h"
#include "shop/shopdb/admin_password.h"
#include "shop/shopdb/order_commands.h"

namespace shop {

namespace {

// Each entry pairs the upper-case name a request gives with its handler. A name that is not listed
// here has no handler in this table.
const CommandEntry kCommands[] = {
    {"CHECK", cmd_check},
    {"LOGIN", cmd_login},
    {"NEWUSER", cmd_newuser},
    {"UPDATE", cmd_update},
    {"NEWORDER", cmd_neworder},
    {"USERORDERS", cmd_userorders},
    {"ALLORDERS", cmd_allorders},
    {"DELORDER", cmd_delorder},
    {"UPDORDER", cmd_updorder},
    {"CHECKPWD", cmd_checkpwd},
    {"SETPWD", cmd_setpwd},
    {"DB_GETITEMS", cmd_db_getitems},
    {"DB_GETCATEGORYLIST", cmd_db_getcategorylist},
    {"DB_GETCATEGORY", cmd_db_getcategory},
    {"VERSION", cmd_version},
    {"MAIL", cmd_mail_with_pgp},
    {"VALIDATE_CYBERCASH", cmd_validate_cybercash},
    {"VALIDATE_SIMPLE", cmd_validate_simple},
    {"DB_SEARCH_ID", cmd_db_search_id},
    {"DB_SEARCH", cmd_db_search},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and its length
// always equals the number of entries.
std::span<const CommandEntry> command_table() { return kCommands; }

}  // namespace shop
