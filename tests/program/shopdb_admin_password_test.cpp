// The administrator password through the built program: CHECKPWD and SETPWD.
#include <gtest/gtest.h>

#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_tables.h"

namespace {

TEST(ShopAdminPassword, CheckAndSet) {
  ShopDatabaseDir db;
  const std::string illegal = "Illegal password\n";
  const std::vector<std::string> check_refused = {"CHECKPWD failed. Invalid password"};
  const std::vector<std::string> check_failed = {"CHECKPWD Admin password check failed"};
  const std::vector<std::string> set_refused = {"SETPWD failed. Invalid password"};
  const ShopStep steps[] = {
      // A new database has no password: every line passes.
      {{"CHECKPWD", ""},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "CHECKPWD Admin logon"}},
      {{"CHECKPWD", "anything"}, "Ok\n", {"CHECKPWD Admin logon"}},
      {{"SETPWD", "Secret", "whatever"}, "Ok\n", {"SETPWD succeded."}},
      {{"CHECKPWD", "Secret"}, "Ok\n", {"CHECKPWD Admin logon"}},
      {{"CHECKPWD", "secret"}, illegal, check_refused, check_failed},
      {{"CHECKPWD", "Secret "}, illegal, check_refused, check_failed},
      {{"CHECKPWD", ""}, illegal, check_refused, check_failed},
      {{"SETPWD", "Other", "wrong"}, illegal, set_refused, set_refused},
      {{"CHECKPWD", "Other"}, illegal, check_refused, check_failed},
      {{"SETPWD", "", "Secret"}, "Ok\n", {"SETPWD succeded."}},
      {{"CHECKPWD", "again anything"}, "Ok\n", {"CHECKPWD Admin logon"}},
      // 31 characters are read and kept.
      {{"SETPWD", std::string(40, 'p'), ""}, "Ok\n", {"SETPWD succeded."}},
      {{"CHECKPWD", std::string(31, 'p') + "different tail"}, "Ok\n", {"CHECKPWD Admin logon"}},
      {{"CHECKPWD", std::string(30, 'p')}, illegal, check_refused, check_failed},
  };
  run_steps(db, steps);
  IndependentDbf info = db.table("info.dbf");
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.rows, std::vector<std::string>{" " + std::string(31, 'p')});
}

// A damaged info.dbf that holds no record has no administrator password at
// all, which opens nothing (an empty password would open everything): a
// login check falls back to the account's own password, CHECKPWD and SETPWD
// refuse, and nothing is written into the table.
TEST(ShopAdminPassword, InfoTableWithoutRecordOpensNothing) {
  ShopDatabaseDir db;
  const ShopStep sign_up[] = {{{"NEWUSER", "bob", "pw", "email=b@x"},
                               "Ok\n",
                               {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
                                "NEWUSER successful. User bob added"}}};
  run_steps(db, sign_up);
  write_shop_table(db.file("info.dbf"), {});
  const std::string illegal = "Illegal name or password\n";
  const std::vector<std::string> wrong = {"LOGIN failed. Invalid password for user bob"};
  const ShopStep steps[] = {
      {{"LOGIN", "bob", "wrong"}, illegal, wrong},
      {{"LOGIN", "bob", ""}, illegal, wrong},
      {{"UPDATE", "bob", "", "email=c@x"}, illegal, wrong},
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=b@x\nSTOP=OK\n", {"LOGIN successful. User bob"}},
      {{"CHECKPWD", ""},
       "Illegal password\n",
       {"CHECKPWD failed. Invalid password"},
       {"CHECKPWD Admin password check failed"}},
      {{"SETPWD", "new", ""},
       "Illegal password\n",
       {"SETPWD failed. Invalid password"},
       {"SETPWD failed. Invalid password"}},
  };
  run_steps(db, steps);
  IndependentDbf info = db.table("info.dbf");
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.rows, std::vector<std::string>{});
}

}  // namespace
