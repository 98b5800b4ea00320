// The administrator password against the real shop program, run as the web
// server would run it on a database directory of the test's own.
#include "installer/engine/admin_password.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace installer::engine {
namespace {

// One command of the shop on `database`: the first line of its answer.
ShopCommand shop_on(const std::string& database) {
  return [database](const std::string& command, const std::vector<std::string>& arguments) {
    // The argument lines follow the two empty lines, the database directory and the command, in
    // that order.
    std::vector<std::string> lines{"", "", database, command};
    lines.insert(lines.end(), arguments.begin(), arguments.end());
    ShopRequest request;
    request.body = request_body(lines);
    request.cwd = database;
    std::string answer = answer_text(run_shop_request(request));
    // find answers npos when there is no line end, and substr then keeps the whole answer; this
    // wrapper never answers nothing.
    return std::optional<std::string>(answer.substr(0, answer.find('\n')));
  };
}

TEST(MakeAdminPassword, SixteenLettersAndDigitsNeverTheSame) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::optional<std::string> password = make_admin_password();
    ASSERT_TRUE(password);
    EXPECT_EQ(password->size(), 16u);
    for (char c : *password) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << *password;
    seen.insert(*password);
  }
  // With 62 to the 16th possible texts, a repeat among fifty points to a broken random source.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(EnsureAdminPassword, SetsItOnANewShopAndNeverOverwritesTheMerchantsOwn) {
  ScratchDir database;
  const ShopCommand shop = shop_on(database.path());

  // A fresh database has no password, so the probe is accepted and SETPWD stores FirstPassword1.
  AdminPasswordOutcome first = ensure_admin_password(shop, "FirstPassword1");
  EXPECT_EQ(first.result, AdminPasswordResult::kSet) << first.answer;
  EXPECT_EQ(shop("CHECKPWD", {"FirstPassword1"}), "Ok");
  // The empty text no longer passes, so a password is now set.
  EXPECT_EQ(shop("CHECKPWD", {""}), "Illegal password");

  // The probe is now refused and the same password accepted: kAlreadySet.
  EXPECT_EQ(ensure_admin_password(shop, "FirstPassword1").result, AdminPasswordResult::kAlreadySet);

  // A second installation with another password keeps the merchant's.
  EXPECT_EQ(ensure_admin_password(shop, "OtherPassword2").result, AdminPasswordResult::kKept);
  EXPECT_EQ(shop("CHECKPWD", {"FirstPassword1"}), "Ok");
  EXPECT_EQ(shop("CHECKPWD", {"OtherPassword2"}), "Illegal password");
}

TEST(EnsureAdminPassword, AnyOtherAnswerIsAFailureThatNamesIt) {
  // silent stands for a run where no answer came; refusing answers a line that is neither Ok nor
  // Illegal password.
  const ShopCommand silent = [](const std::string&, const std::vector<std::string>&) {
    return std::optional<std::string>();
  };
  const ShopCommand refusing = [](const std::string&, const std::vector<std::string>&) {
    return std::optional<std::string>("Could not write to directory '/srv/x'");
  };
  // No answer makes the first CHECKPWD fail.
  EXPECT_EQ(ensure_admin_password(silent, "p").result, AdminPasswordResult::kFailed);
  AdminPasswordOutcome refused = ensure_admin_password(refusing, "p");
  EXPECT_EQ(refused.result, AdminPasswordResult::kFailed);
  // The refusal to the first CHECKPWD comes back as the outcome's answer.
  EXPECT_EQ(refused.answer, "Could not write to directory '/srv/x'");
}

}  // namespace
}  // namespace installer::engine
