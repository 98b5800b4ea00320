#include "installer/setup/acl_handle.h"

#include <acl/libacl.h>

namespace setup {

acl_entry_t find_entry(acl_t acl, acl_tag_t tag, id_t id) {
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t entry_tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &entry_tag) != 0 || entry_tag != tag) continue;
        if (tag != ACL_USER && tag != ACL_GROUP) return entry;
        void* qualifier = acl_get_qualifier(entry);
        if (qualifier == nullptr) continue;
        bool same = *static_cast<id_t*>(qualifier) == id;
        acl_free(qualifier);
        if (same) return entry;
    }
    return nullptr;
}

unsigned entry_permissions(acl_entry_t entry) {
    acl_permset_t permset = nullptr;
    if (acl_get_permset(entry, &permset) != 0) return 0;
    unsigned bits = 0;
    for (acl_perm_t perm : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (acl_get_perm(permset, perm) == 1) bits |= perm;
    return bits;
}

}  // namespace setup
