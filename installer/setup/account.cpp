/*
 * Resolves an account name to its ids with the reentrant passwd lookup, then collects its group
 * list, growing each buffer until the call fits.
 */
#include "installer/setup/account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace installer::setup {

std::optional<Account> find_account(const std::string& name) {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no suggestion, so 16384 bytes is the fallback, doubled on each
  // ERANGE.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) return std::nullopt;

  Account account;
  account.uid = found->pw_uid;
  account.primary_group = found->pw_gid;
  int count = 16;
  for (;;) {
    account.groups.resize(static_cast<std::size_t>(count));
    int wanted = count;
    if (::getgrouplist(name.c_str(), account.primary_group, account.groups.data(), &wanted) >= 0) {
      account.groups.resize(static_cast<std::size_t>(wanted));
      break;
    }
    // getgrouplist leaves the needed count in wanted. With 20 groups and count 16, the retry uses
    // 20; doubling covers the case where wanted does not grow.
    count = wanted > count ? wanted : count * 2;
  }
  return account;
}

}  // namespace installer::setup
