// An account as the permission checks see it: its user id, its primary group
// and every group it belongs to. Looked up by name in the system's account
// database; nothing when no such account exists or the lookup fails.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace installer::setup {

struct Account {
  uid_t uid = 0;
  gid_t primary_group = 0;
  std::vector<gid_t> groups;  // the primary group included
};

std::optional<Account> find_account(const std::string& name);

}  // namespace installer::setup
