// AddSecurity: the web server's account gets read, write and execute on a
// directory it can already reach.
#include "installer/setup/account.h"
#include "installer/setup/acl_grant.h"
#include "installer/setup/search_access.h"
#include "installer/setup/setup_api.h"
#include "installer/setup/text_argument.h"

extern "C" int AddSecurity(const char* directory, const char* user, unsigned int mask) {
    if (mask != SETUP_GENERIC_READ_WRITE_EXECUTE) return 0;
    if (!setup::is_text_argument(directory) || !setup::is_text_argument(user) || *directory == '\0' || *user == '\0')
        return 0;
    auto account = setup::find_account(user);
    if (!account || !setup::can_reach(directory, *account)) return 0;
    return setup::grant_directory_rights(directory, account->uid) ? 1 : 0;
}
