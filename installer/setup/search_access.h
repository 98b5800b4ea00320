// Can an account reach a directory? Reaching it needs search (execute)
// permission on every directory above it. Each parent of the directory's
// resolved path is judged the way the kernel judges a search by that account
// (the POSIX ACL access check: owner, named user under the mask, the owning
// and named groups under the mask, others), without acting as that account.
// A parent that cannot be examined counts as refused. The superuser reaches
// everything.
#pragma once
#include <string>

#include "installer/setup/account.h"

namespace installer::setup {

bool can_reach(const std::string& directory, const Account& account);

}  // namespace installer::setup
