/*
 * Computes an account's effective rights on a file from its stat result and its access ACL,
 * reading entries through find_entry and entry_permissions. The first class that applies decides,
 * in the order owner, named user, groups, other.
 */
#include "installer/setup/access_check.h"

#include <acl/libacl.h>
#include <algorithm>

#include "installer/setup/acl_handle.h"

namespace installer::setup {
namespace {

bool in_groups(const Account& account, gid_t group) {
  return std::find(account.groups.begin(), account.groups.end(), group) != account.groups.end();
}

}  // namespace

unsigned granted_rights(const struct stat& status, acl_t access_acl, const Account& account) {
  acl_entry_t mask_entry = find_entry(access_acl, ACL_MASK);
  // A minimal ACL has no mask entry; all three bits then leave every entry unnarrowed.
  unsigned mask = mask_entry ? entry_permissions(mask_entry) : (ACL_READ | ACL_WRITE | ACL_EXECUTE);

  if (account.uid == status.st_uid) {
    acl_entry_t owner = find_entry(access_acl, ACL_USER_OBJ);
    // The owner's entry is returned without the mask.
    return owner ? entry_permissions(owner) : 0;
  }
  if (acl_entry_t named = find_entry(access_acl, ACL_USER, account.uid)) return entry_permissions(named) & mask;

  bool group_matched = false;
  unsigned group_rights = 0;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(access_acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(entry, &tag);
    gid_t group = status.st_gid;
    if (tag == ACL_GROUP) {
      void* qualifier = acl_get_qualifier(entry);
      if (qualifier == nullptr) continue;
      group = *static_cast<gid_t*>(qualifier);
      acl_free(qualifier);
    } else if (tag != ACL_GROUP_OBJ) {
      continue;
    }
    if (!in_groups(account, group)) continue;
    group_matched = true;
    group_rights |= entry_permissions(entry) & mask;
  }
  // Once any group entry has matched, the other entry is not consulted, even when the union is
  // empty. With mask r-x and a matching group entry rwx, the answer is r-x.
  if (group_matched) return group_rights;

  acl_entry_t other = find_entry(access_acl, ACL_OTHER);
  return other ? entry_permissions(other) : 0;
}

}  // namespace installer::setup
