/*
 * Grants the web user rights on both sample shops' database directories: by AddSecurity where the
 * volume keeps access control lists, otherwise by handing each directory to that account with mode
 * 0700.
 */
#include "installer/engine/permissions.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

#include <string>

#include "installer/engine/config_rewrite.h"
#include "installer/port/trusted_path.h"

namespace installer::engine {

namespace {

// The directory, opened without following a link, becomes the web user's alone.
bool hand_over(const std::string& directory, const std::string& web_user) {
  const passwd* user = ::getpwnam(web_user.c_str());
  if (user == nullptr) return false;
  const port::TrustedOpen opened = port::open_in_trusted_directory(directory, O_RDONLY | O_DIRECTORY);
  // fchown and fchmod act on the opened descriptor; the mode is set only after the owner changed,
  // and any failed step gives false.
  return opened && ::fchown(opened.fd.get(), user->pw_uid, user->pw_gid) == 0 && ::fchmod(opened.fd.get(), 0700) == 0;
}

}  // namespace

bool set_permissions(const port::SetupEntryPoints& setup, std::string_view install_dir, std::string_view web_user) {
  std::string user(web_user);
  std::string first = sample_database_dir(install_dir, kSampleShop);
  if (setup.fat_check(first.c_str()) != 0) {
    // The second directory is tried only when the first was handed over; the answer is true either
    // way.
    if (hand_over(first, user)) hand_over(sample_database_dir(install_dir, kSecondSampleShop), user);
    return true;
  }
  if (setup.add_security(first.c_str(), user.c_str(), kGenericReadWriteExecute) == 0) return false;
  std::string second = sample_database_dir(install_dir, kSecondSampleShop);
  return setup.add_security(second.c_str(), user.c_str(), kGenericReadWriteExecute) != 0;
}

}  // namespace installer::engine
