// Every installed shop gets an administrator password: while none is set the
// shop answers CHECKPWD with "Ok" for anything, and its merchant page is open
// to whoever finds it first.
//
// make_admin_password answers 16 letters and digits from the system's random
// source (getrandom), or nothing when that source fails.
//
// ensure_admin_password asks the shop of one database directory, through
// `run` (which runs one command with its argument lines and answers the
// first line of the command's answer, or nothing when no answer came):
//   CHECKPWD with a fresh random text: "Ok" means no password is set, and
//   SETPWD then sets `password` (kSet when it answered "Ok");
//   "Illegal password" means one is set: kAlreadySet when CHECKPWD accepts
//   `password`, else kKept (the merchant's own password stays as it is);
//   anything else is kFailed, with the answer in `answer`.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace installer::engine {

std::optional<std::string> make_admin_password();

using ShopCommand =
    std::function<std::optional<std::string>(const std::string& command, const std::vector<std::string>& arguments)>;

enum class AdminPasswordResult { kSet, kAlreadySet, kKept, kFailed };

struct AdminPasswordOutcome {
  AdminPasswordResult result = AdminPasswordResult::kFailed;
  std::string answer;  // the shop's answer when it failed ("" when none came)
};

AdminPasswordOutcome ensure_admin_password(const ShopCommand& run, const std::string& password);

}  // namespace installer::engine
