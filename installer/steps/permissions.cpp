/*
 * Runs the installer's rights step: one volume check, then the two sample database grants in
 * order, stopping at the first refusal.
 */
#include "installer/steps/permissions.h"

#include <string>

#include "installer/steps/config_rewrite.h"

namespace installer::steps {

bool set_permissions(const SetupEntryPoints& setup, std::string_view install_dir, std::string_view web_user) {
    // Copied so that c_str() gives a zero-terminated text, which a string_view need not hold.
    std::string user(web_user);
    std::string first = sample_database_dir(install_dir, kSampleShop);
    // Only the first directory's volume is asked; nonzero skips both grants.
    if (setup.fat_check(first.c_str()) != 0) return true;
    if (setup.add_security(first.c_str(), user.c_str(), kGenericReadWriteExecute) == 0) return false;
    std::string second = sample_database_dir(install_dir, kSecondSampleShop);
    return setup.add_security(second.c_str(), user.c_str(), kGenericReadWriteExecute) != 0;
}

}  // namespace installer::steps
