#include "installer/setup/search_access.h"

#include <sys/stat.h>

#include <acl/libacl.h>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "installer/setup/acl_handle.h"

namespace setup {
namespace {

bool in_groups(const Account& account, gid_t group) {
    return std::find(account.groups.begin(), account.groups.end(), group) != account.groups.end();
}

// The access check of acl(5) for ACL_EXECUTE on one directory.
bool may_search(const std::string& path, const Account& account) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    AclHandle acl(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!acl) return false;

    acl_entry_t mask_entry = find_entry(acl.get(), ACL_MASK);
    unsigned mask = mask_entry ? entry_permissions(mask_entry) : (ACL_READ | ACL_WRITE | ACL_EXECUTE);

    if (account.uid == status.st_uid) {
        acl_entry_t owner = find_entry(acl.get(), ACL_USER_OBJ);
        return owner && (entry_permissions(owner) & ACL_EXECUTE);
    }
    if (acl_entry_t named = find_entry(acl.get(), ACL_USER, account.uid))
        return entry_permissions(named) & mask & ACL_EXECUTE;

    bool group_matched = false;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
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
        if (entry_permissions(entry) & mask & ACL_EXECUTE) return true;
    }
    if (group_matched) return false;

    acl_entry_t other = find_entry(acl.get(), ACL_OTHER);
    return other && (entry_permissions(other) & ACL_EXECUTE);
}

}  // namespace

bool can_reach(const std::string& directory, const Account& account) {
    char resolved[PATH_MAX];
    if (::realpath(directory.c_str(), resolved) == nullptr) return false;
    if (account.uid == 0) return true;
    std::string path = resolved;
    for (std::string::size_type slash = path.find('/'); slash != std::string::npos && slash < path.size();
         slash = path.find('/', slash + 1)) {
        std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        if (!may_search(parent, account)) return false;
    }
    return true;
}

}  // namespace setup
