/*
 * Shared libacl helpers. find_entry and entry_permissions read entries for the grant, access and
 * privacy code, and private_acl builds a fresh ACL through add_entry.
 */
#include "installer/setup/acl_handle.h"

#include <acl/libacl.h>

namespace installer::setup {

acl_entry_t find_entry(acl_t acl, acl_tag_t tag, id_t id) {
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t entry_tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(entry, &entry_tag) != 0 || entry_tag != tag) continue;
    // Only user and group entries carry an id; for any other tag the first match is returned and
    // id is ignored.
    if (tag != ACL_USER && tag != ACL_GROUP) return entry;
    void* qualifier = acl_get_qualifier(entry);
    if (qualifier == nullptr) continue;
    // libacl allocates the qualifier it returns, and it is freed before the entry is returned or
    // the walk goes on.
    bool same = *static_cast<id_t*>(qualifier) == id;
    acl_free(qualifier);
    if (same) return entry;
  }
  return nullptr;
}

unsigned entry_permissions(acl_entry_t entry) {
  acl_permset_t permset = nullptr;
  // An unreadable permission set counts as no rights.
  if (acl_get_permset(entry, &permset) != 0) return 0;
  unsigned bits = 0;
  for (acl_perm_t perm : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
    if (acl_get_perm(permset, perm) == 1) bits |= perm;
  return bits;
}

namespace {

bool add_entry(acl_t* acl, acl_tag_t tag, unsigned bits, const uid_t* qualifier = nullptr) {
  acl_entry_t entry = nullptr;
  acl_permset_t permset = nullptr;
  if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) return false;
  if (qualifier != nullptr && acl_set_qualifier(entry, qualifier) != 0) return false;
  if (acl_get_permset(entry, &permset) != 0 || acl_clear_perms(permset) != 0) return false;
  for (acl_perm_t perm : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
    if ((bits & perm) && acl_add_perm(permset, perm) != 0) return false;
  return acl_set_permset(entry, permset) == 0;
}

}  // namespace

AclHandle private_acl(uid_t owner, unsigned owner_bits, uid_t user, unsigned user_bits) {
  // Five slots fit owner, group, other, named user and mask.
  acl_t acl = acl_init(5);
  if (acl == nullptr) return AclHandle();
  // Entry creation may move the ACL: the handle takes it once it is built.
  bool built = add_entry(&acl, ACL_USER_OBJ, owner_bits) && add_entry(&acl, ACL_GROUP_OBJ, 0) &&
               add_entry(&acl, ACL_OTHER, 0) &&
               (user == owner || (add_entry(&acl, ACL_USER, user_bits, &user) && add_entry(&acl, ACL_MASK, user_bits)));
  AclHandle handle(acl);
  if (!built || acl_valid(acl) != 0) return AclHandle();
  return handle;
}

}  // namespace installer::setup
