// ValidUser: does an account of that name exist?
#include "installer/setup/account.h"
#include "installer/setup/setup_api.h"
#include "installer/setup/text_argument.h"

// The C entry points stand outside the library's namespace.
namespace setup = installer::setup;

extern "C" int ValidUser(const char* name) {
  if (!setup::is_text_argument(name) || *name == '\0') return 0;
  return setup::find_account(name) ? 1 : 0;
}
