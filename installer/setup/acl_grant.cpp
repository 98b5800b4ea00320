/*
 * Adds one account's full rights to a directory's access and default ACLs without widening anyone
 * else's. grant_directory_rights reads both ACLs and seeds an empty default ACL from the access
 * ACL, then runs grant on each. grant narrows the group-class entries to the old mask, widens the
 * owner's or a named-user entry, and recomputes the mask. Calls that may create entries go through
 * on_movable, because libacl can replace the acl_t it is given.
 */
#include "installer/setup/acl_grant.h"

#include <sys/stat.h>

#include <acl/libacl.h>

#include "installer/setup/acl_handle.h"

namespace setup {
namespace {

constexpr unsigned kAllRights = ACL_READ | ACL_WRITE | ACL_EXECUTE;

bool set_permissions(acl_entry_t entry, unsigned bits) {
    acl_permset_t permset = nullptr;
    // Clearing first makes the entry exactly the given bits, rather than its old bits plus these.
    if (acl_get_permset(entry, &permset) != 0 || acl_clear_perms(permset) != 0) return false;
    for (acl_perm_t perm : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if ((bits & perm) && acl_add_perm(permset, perm) != 0) return false;
    return acl_set_permset(entry, permset) == 0;
}

// Narrows every group-class entry to what the current mask lets through.
bool narrow_to_mask(acl_t acl) {
    acl_entry_t mask_entry = find_entry(acl, ACL_MASK);
    // Without a mask, group-class entries already count in full, so there is nothing to narrow.
    if (mask_entry == nullptr) return true;
    unsigned mask = entry_permissions(mask_entry);
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &tag) != 0) return false;
        if (tag != ACL_USER && tag != ACL_GROUP && tag != ACL_GROUP_OBJ) continue;
        // A group entry rwx under mask r-x becomes r-x. The recomputed mask may then grow to rwx
        // for the new entry while this entry still yields r-x.
        if (!set_permissions(entry, entry_permissions(entry) & mask)) return false;
    }
    return true;
}

bool grant_named_user(acl_t* acl, uid_t uid) {
    acl_entry_t entry = find_entry(*acl, ACL_USER, uid);
    if (entry == nullptr) {
        if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, ACL_USER) != 0 ||
            acl_set_qualifier(entry, &uid) != 0)
            return false;
    }
    return set_permissions(entry, kAllRights);
}

bool grant(acl_t* acl, uid_t uid, bool as_owner) {
    if (!narrow_to_mask(*acl)) return false;
    if (as_owner) {
        acl_entry_t owner = find_entry(*acl, ACL_USER_OBJ);
        if (owner == nullptr || !set_permissions(owner, entry_permissions(owner) | kAllRights)) return false;
    } else if (!grant_named_user(acl, uid)) {
        return false;
    }
    // acl_calc_mask sets the mask to the union of the group-class entries, which now includes the
    // widened named entry.
    return acl_calc_mask(acl) == 0 && acl_valid(*acl) == 0;
}

// A default ACL to start from when the directory has none: the access ACL's
// owner, group and other entries (group at its effective value).
bool copy_base_entries(acl_t from, acl_t* to) {
    acl_entry_t mask_entry = find_entry(from, ACL_MASK);
    for (acl_tag_t tag : {ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_OTHER}) {
        acl_entry_t source = find_entry(from, tag);
        acl_entry_t copy = nullptr;
        if (source == nullptr || acl_create_entry(to, &copy) != 0 || acl_copy_entry(copy, source) != 0) return false;
        // The mask itself is not copied, so the group entry carries only the rights it actually
        // had.
        if (tag == ACL_GROUP_OBJ && mask_entry &&
            !set_permissions(copy, entry_permissions(copy) & entry_permissions(mask_entry)))
            return false;
    }
    return true;
}

// Runs an operation that may move the ACL (libacl's entry creation does).
template <class Operation>
bool on_movable(AclHandle& acl, Operation operation) {
    // The handle gives up the pointer while the operation may replace it, then takes back whatever
    // it ends up as. It does so on failure too, so the ACL is freed exactly once.
    acl_t raw = acl.release();
    bool ok = operation(&raw);
    acl.reset(raw);
    return ok;
}

}  // namespace

bool grant_directory_rights(const std::string& directory, uid_t uid) {
    const char* path = directory.c_str();
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISDIR(status.st_mode)) return false;

    AclHandle access(acl_get_file(path, ACL_TYPE_ACCESS));
    AclHandle old_default(acl_get_file(path, ACL_TYPE_DEFAULT));
    if (!access || !old_default) return false;
    // acl_get_file returns an empty ACL rather than null for a directory without a default ACL.
    // acl_init(4) leaves room for the three copied entries and the named one.
    AclHandle new_default(acl_entries(old_default.get()) > 0 ? acl_dup(old_default.get()) : acl_init(4));
    if (!new_default) return false;
    if (acl_entries(new_default.get()) == 0 &&
        !on_movable(new_default, [&](acl_t* acl) { return copy_base_entries(access.get(), acl); }))
        return false;
    // The owner's entry is widened only when uid owns the directory; the default ACL always gets a
    // named entry.
    if (!on_movable(access, [&](acl_t* acl) { return grant(acl, uid, uid == status.st_uid); }) ||
        !on_movable(new_default, [&](acl_t* acl) { return grant(acl, uid, false); }))
        return false;

    if (acl_set_file(path, ACL_TYPE_DEFAULT, new_default.get()) != 0) return false;
    if (acl_set_file(path, ACL_TYPE_ACCESS, access.get()) == 0) return true;
    // An empty old default ACL is restored by deleting the default ACL, since there are no entries
    // to write back.
    if (acl_entries(old_default.get()) > 0)
        acl_set_file(path, ACL_TYPE_DEFAULT, old_default.get());
    else
        acl_delete_def_file(path);
    return false;
}

}  // namespace setup
