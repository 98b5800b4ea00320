// Grants one account read, write and execute on a directory through its POSIX
// access control lists.
//
// Access ACL: the owner's entry when the account owns the directory, else a
// named-user entry (added, or widened if there is one). Default ACL (what
// files and directories created inside inherit): a named-user entry; a
// directory without a default ACL gets one whose owner, group and other
// entries are copies of the access ACL's. In both, every other group-class
// entry is first narrowed to what the old mask let through and the mask is
// then recomputed, so the new entry takes effect and nobody else's effective
// rights change. The default ACL is written first, then the access ACL; when
// the second write fails the old default ACL is put back. False when the path
// is not a directory, the ACLs cannot be read or written (a volume without
// them, a directory of someone else), or the result would be invalid.
#pragma once
#include <sys/types.h>

#include <string>

namespace setup {

bool grant_directory_rights(const std::string& directory, uid_t uid);

}  // namespace setup
