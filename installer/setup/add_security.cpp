// AddSecurity: the web server's account gets read, write and execute on a
// directory it can already reach, and nobody else anything in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/port/trusted_path.h"
#include "installer/setup/account.h"
#include "installer/setup/private_directory.h"
#include "installer/setup/private_files.h"
#include "installer/setup/search_access.h"
#include "installer/setup/setup_api.h"
#include "installer/setup/text_argument.h"

// The C entry points stand outside the library's namespace.
namespace setup = installer::setup;

extern "C" int AddSecurity(const char* directory, const char* user, unsigned int mask) {
  if (mask != SETUP_GENERIC_READ_WRITE_EXECUTE) return 0;
  if (!setup::is_text_argument(directory) || !setup::is_text_argument(user) || *directory == '\0' || *user == '\0')
    return 0;
  auto account = setup::find_account(user);
  if (!account) return 0;
  installer::port::TrustedOpen opened = installer::port::open_in_trusted_directory(directory, O_RDONLY | O_DIRECTORY);
  struct stat status {};
  if (!opened || ::fstat(opened.fd.get(), &status) != 0) return 0;
  bool owner_allowed = status.st_uid == 0 || status.st_uid == ::geteuid() || status.st_uid == account->uid;
  if (!owner_allowed || !setup::can_reach(opened.path, *account)) return 0;
  return setup::make_private_directory(opened.fd.get(), account->uid) &&
                 setup::make_private_files(opened.fd.get(), *account)
             ? 1
             : 0;
}
