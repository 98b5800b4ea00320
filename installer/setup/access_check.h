// What an account may do with a file, as the kernel's access check of acl(5)
// decides it from the file's owner, group and access ACL: the owner's entry
// for the owner; else a named-user entry under the mask; else, when one of
// the account's groups is the owning group or a named group, what those
// matching entries grant under the mask (and nothing when none does); else
// the other entry. The superuser is judged like any account here. The answer
// is a set of ACL_READ, ACL_WRITE and ACL_EXECUTE.
#pragma once
#include <sys/acl.h>
#include <sys/stat.h>

#include "installer/setup/account.h"

namespace installer::setup {

unsigned granted_rights(const struct stat& status, acl_t access_acl, const Account& account);

}  // namespace installer::setup
