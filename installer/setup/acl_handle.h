// An owned libacl ACL (freed with acl_free), and the few entry operations the
// permission code shares.
#pragma once
#include <sys/acl.h>
#include <sys/types.h>

#include <memory>

namespace installer::setup {

struct AclFree {
  void operator()(void* acl) const { acl_free(acl); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The entry of that tag (and, for ACL_USER/ACL_GROUP, that id); null if none.
acl_entry_t find_entry(acl_t acl, acl_tag_t tag, id_t id = 0);

// The entry's permission bits (ACL_READ | ACL_WRITE | ACL_EXECUTE).
unsigned entry_permissions(acl_entry_t entry);

// An ACL that gives the file's owner `owner_bits`, the account `user`
// `user_bits` through a named entry and a mask of just those bits (no named
// entry and no mask when `user` is the owner), and the owning group and others
// nothing. Null when it cannot be built.
AclHandle private_acl(uid_t owner, unsigned owner_bits, uid_t user, unsigned user_bits);

}  // namespace installer::setup
