/*
 * Makes a random alphanumeric password by rejection sampling over getrandom bytes, and uses one
 * such password as a probe that tells an open shop from one already protected, before setting or
 * checking the given password.
 */
#include "installer/engine/admin_password.h"

#include <sys/random.h>

#include <string_view>

namespace installer::engine {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kPasswordLength = 16;

bool is(const std::optional<std::string>& answer, std::string_view text) { return answer && *answer == text; }

}  // namespace

std::optional<std::string> make_admin_password() {
  std::string password;
  // Each round draws 32 bytes and keeps about 31 of them (248 of 256 values), so one round nearly
  // always fills all 16 characters; more rounds follow only if it does not.
  while (password.size() < kPasswordLength) {
    unsigned char bytes[32];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
    // 248 = 4 * 62: bytes at or above it are dropped, so every character is equally likely.
    for (unsigned char byte : bytes)
      if (byte < 248 && password.size() < kPasswordLength) password += kAlphabet[byte % kAlphabet.size()];
  }
  return password;
}

AdminPasswordOutcome ensure_admin_password(const ShopCommand& run, const std::string& password) {
  std::optional<std::string> probe = make_admin_password();
  if (!probe) return {AdminPasswordResult::kFailed, "no random text for the check"};
  std::optional<std::string> answer = run("CHECKPWD", {*probe});
  if (is(answer, "Ok")) {
    answer = run("SETPWD", {password, *probe});
    if (is(answer, "Ok")) return {AdminPasswordResult::kSet, ""};
  } else if (is(answer, "Illegal password")) {
    answer = run("CHECKPWD", {password});
    if (is(answer, "Ok")) return {AdminPasswordResult::kAlreadySet, ""};
    if (is(answer, "Illegal password")) return {AdminPasswordResult::kKept, ""};
  }
  // An absent answer, or any other text from either step, lands here; an absent answer becomes "".
  return {AdminPasswordResult::kFailed, answer.value_or("")};
}

}  // namespace installer::engine
