// Customer accounts through the built program: NEWUSER, LOGIN and UPDATE,
// their answers and log lines, and the rows they leave in user.dbf and
// uval.dbf as an independent reader sees them.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_tables.h"

namespace {

const std::string kLong = "abcdefghijklmnopqrstuvwxy";  // 25 characters; the columns keep 20
const std::string kCut = kLong.substr(0, 20);

TEST(ShopAccounts, SignUpLogInAndUpdate) {
  ShopDatabaseDir db;
  const std::string illegal = "Illegal name or password\n";
  const ShopStep steps[] = {
      {{"NEWUSER", "bob", "pw", "email=x", "name=Bob Smith", "phone=123", ""},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"}},
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=x\nname=Bob Smith\nphone=123\nSTOP=OK\n", {"LOGIN successful. User bob"}},
      {{"NEWUSER", "bob", "other", "phone=999"},
       "User bob already exists\n",
       {"NEWUSER failed. User bob already exists"}},
      {{"LOGIN", "bob", "wrong"}, illegal, {"LOGIN failed. Invalid password for user bob"}},
      {{"LOGIN", "nobody", "pw"}, illegal, {"LOGIN failed. User nobody not found"}},
      {{"LOGIN", "bob", "pw "}, illegal, {"LOGIN failed. Invalid password for user bob"}},
      {{"LOGIN", "bob", ""}, illegal, {"LOGIN failed. Invalid password for user bob"}},
      {{"NEWUSER", "Bob", "pw2"}, "Ok\n", {"NEWUSER successful. User Bob added"}},
      {{"UPDATE", "bob", "pw", "phone=456"}, "Ok\n", {"LOGIN successful. User bob"}},
      {{"UPDATE", "bob", "pw", "fax=1", "name=Robert"}, "Ok\n", {"LOGIN successful. User bob"}},
      {{"UPDATE", "bob", "nope", "phone=000"}, illegal, {"LOGIN failed. Invalid password for user bob"}},
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=x\nname=Robert\nphone=456\nfax=1\nSTOP=OK\n", {"LOGIN successful. User bob"}},
      // A pair name longer than its column is stored cut and not found again.
      {{"UPDATE", "Bob", "pw2", "a_very_long_pair_name_x=1"}, "Ok\n", {"LOGIN successful. User Bob"}},
      {{"UPDATE", "Bob", "pw2", "a_very_long_pair_name_x=2"}, "Ok\n", {"LOGIN successful. User Bob"}},
  };
  run_steps(db, steps);

  IndependentDbf users = db.table("user.dbf");
  ASSERT_TRUE(users.ok) << users.error;
  EXPECT_EQ(users.fields, "fields ID N 6 0, USERID C 20 0, PASSWORD C 20 0, EMAIL C 60 0, NAME C 60 0");
  // UPDATE writes email and name from its own pairs only, so the first blanked them.
  EXPECT_EQ(users.rows, (std::vector<std::string>{" 0|bob|pw||Robert", " 1|Bob|pw2||"}));
  IndependentDbf pairs = db.table("uval.dbf");
  ASSERT_TRUE(pairs.ok) << pairs.error;
  EXPECT_EQ(pairs.fields, "fields ID N 6 0, NAME C 20 0, VALUE C 255 0");
  EXPECT_EQ(pairs.rows, (std::vector<std::string>{" 0|email|x", " 0|name|Robert", " 0|phone|456", " 0|fax|1",
                                                  " 1|a_very_long_pair_nam|1", " 1|a_very_long_pair_nam|2"}));
}

// User ids and passwords are cut to their 20-character columns as they are
// read, so a long id logs in again and cannot be added twice; trailing blanks,
// which the column cannot hold, do not make a second account either.
TEST(ShopAccounts, LongAndBlankEndedUserIds) {
  ShopDatabaseDir db;
  const ShopStep steps[] = {
      {{"NEWUSER", kLong, kLong + "PW", "email=long@example.org"},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User " + kCut + " added"}},
      {{"LOGIN", kLong, kLong + "PW"}, "Ok\nemail=long@example.org\nSTOP=OK\n", {"LOGIN successful. User " + kCut}},
      {{"LOGIN", kCut, kCut}, "Ok\nemail=long@example.org\nSTOP=OK\n", {"LOGIN successful. User " + kCut}},
      {{"LOGIN", kLong + "zz", kCut + "!"},
       "Ok\nemail=long@example.org\nSTOP=OK\n",
       {"LOGIN successful. User " + kCut}},
      {{"NEWUSER", kLong + "-2", "x"},
       "User " + kCut + " already exists\n",
       {"NEWUSER failed. User " + kCut + " already exists"}},
      {{"NEWUSER", "carol", "pw"}, "Ok\n", {"NEWUSER successful. User carol added"}},
      {{"NEWUSER", "carol  ", "pw"}, "User carol already exists\n", {"NEWUSER failed. User carol already exists"}},
      {{"LOGIN", "carol ", "pw"}, "Ok\nSTOP=OK\n", {"LOGIN successful. User carol"}},
  };
  run_steps(db, steps);
  IndependentDbf users = db.table("user.dbf");
  ASSERT_TRUE(users.ok) << users.error;
  EXPECT_EQ(users.rows, (std::vector<std::string>{" 0|" + kCut + "|" + kCut + "|long@example.org|", " 1|carol|pw||"}));
}

// The administrator password opens every account, whole even beyond the 20
// characters of a customer password.
TEST(ShopAccounts, AdministratorPasswordOpensAccounts) {
  ShopDatabaseDir db;
  const std::string admin = "admin-password-of-27-chars!";
  const ShopStep steps[] = {
      {{"NEWUSER", "bob", "pw", "email=x"},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"}},
      {{"SETPWD", admin, ""}, "Ok\n", {"SETPWD succeded."}},
      {{"LOGIN", "bob", admin}, "Ok\nemail=x\nSTOP=OK\n", {"LOGIN successful. Admin password entered for user bob"}},
      {{"LOGIN", "bob", admin.substr(0, 20)},
       "Illegal name or password\n",
       {"LOGIN failed. Invalid password for user bob"}},
      {{"LOGIN", "bob", ""}, "Illegal name or password\n", {"LOGIN failed. Invalid password for user bob"}},
      {{"UPDATE", "bob", admin, "email=y"}, "Ok\n", {"LOGIN successful. Admin password entered for user bob"}},
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=y\nSTOP=OK\n", {"LOGIN successful. User bob"}},
  };
  run_steps(db, steps);
}

// A new shop's administrator password is empty, and an empty one opens no
// account: neither an empty password line nor any other reaches a customer's
// data or changes it. CHECKPWD and SETPWD keep their first use; once SETPWD
// has set a password, it opens every account.
TEST(ShopAccounts, UnsetAdministratorPasswordOpensNoAccount) {
  ShopDatabaseDir db;
  const ShopStep sign_up[] = {
      {{"NEWUSER", "bob", "pw", "email=b@x", "card=4111"},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"}},
  };
  run_steps(db, sign_up);
  const std::string illegal = "Illegal name or password\n";
  const std::vector<std::string> invalid = {"LOGIN failed. Invalid password for user bob"};
  const ShopStep refused[] = {
      {{"LOGIN", "bob", ""}, illegal, invalid},
      {{"LOGIN", "bob", " "}, illegal, invalid},
      {{"LOGIN", "bob", "anything"}, illegal, invalid},
      {{"UPDATE", "bob", "", "email=thief@x"}, illegal, invalid},
      {{"UPDATE", "bob", "anything", "email=thief@x"}, illegal, invalid},
      {{"CHECKPWD", ""}, "Ok\n", {"CHECKPWD Admin logon"}},
      {{"CHECKPWD", "anything"}, "Ok\n", {"CHECKPWD Admin logon"}},
      {{"LOGIN", "bob", ""}, illegal, invalid},
  };
  run_steps_keeping_tables(db, refused, {"user.dbf", "uval.dbf", "info.dbf"});
  const ShopStep after_setpwd[] = {
      {{"SETPWD", "Adm1n", "anything"}, "Ok\n", {"SETPWD succeded."}},
      {{"LOGIN", "bob", ""}, illegal, invalid},
      {{"LOGIN", "bob", "Adm1n"},
       "Ok\nemail=b@x\ncard=4111\nSTOP=OK\n",
       {"LOGIN successful. Admin password entered for user bob"}},
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=b@x\ncard=4111\nSTOP=OK\n", {"LOGIN successful. User bob"}},
      // Cleared again, it opens nothing again.
      {{"SETPWD", "", "Adm1n"}, "Ok\n", {"SETPWD succeded."}},
      {{"LOGIN", "bob", ""}, illegal, invalid},
  };
  run_steps(db, after_setpwd);
}

// LOGIN and UPDATE join a customer to its pair rows wherever they lie in
// uval.dbf: rows of several customers interleaved, a repeated name (first
// place, last value; UPDATE writes every row of that name), deleted rows.
TEST(ShopAccounts, PairsJoinInterleavedRowsInFileOrder) {
  ShopDatabaseDir db;
  const ShopStep sign_up[] = {
      {{"NEWUSER", "bob", "pw"},
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"}},
      {{"NEWUSER", "ann", "pw"}, "Ok\n", {"NEWUSER successful. User ann added"}},
  };
  run_steps(db, sign_up);
  write_shop_table(db.file("uval.dbf"), {{{"0", "email", "first"}},
                                         {{"1", "email", "ann@x"}},
                                         {{"0", "phone", "1"}},
                                         {{"0", "fax", "deleted"}, true},
                                         {{"1", "name", "Ann"}},
                                         {{"0", "email", "again"}},
                                         {{"7", "email", "of nobody"}},
                                         {{"0", "name", "Bob"}}});
  const ShopStep steps[] = {
      {{"LOGIN", "bob", "pw"}, "Ok\nemail=again\nphone=1\nname=Bob\nSTOP=OK\n", {"LOGIN successful. User bob"}},
      {{"LOGIN", "ann", "pw"}, "Ok\nemail=ann@x\nname=Ann\nSTOP=OK\n", {"LOGIN successful. User ann"}},
      {{"UPDATE", "bob", "pw", "fax=2", "email=new", "zip=3"}, "Ok\n", {"LOGIN successful. User bob"}},
      {{"LOGIN", "bob", "pw"},
       "Ok\nemail=new\nphone=1\nname=Bob\nfax=2\nzip=3\nSTOP=OK\n",
       {"LOGIN successful. User bob"}},
  };
  run_steps(db, steps);
  IndependentDbf pairs = db.table("uval.dbf");
  ASSERT_TRUE(pairs.ok) << pairs.error;
  EXPECT_EQ(pairs.rows,
            (std::vector<std::string>{" 0|email|new", " 1|email|ann@x", " 0|phone|1", "*0|fax|deleted", " 1|name|Ann",
                                      " 0|email|new", " 7|email|of nobody", " 0|name|Bob", " 0|fax|2", " 0|zip|3"}));
}

// A NEWUSER or UPDATE request of user id, password and `count` pairs.
std::vector<std::string> with_pairs(const std::string& command, const std::string& user_id, int count) {
  std::vector<std::string> request = {command, user_id, "pw"};
  for (int i = 0; i < count; ++i) request.push_back("p" + std::to_string(i) + "=" + std::to_string(i));
  return request;
}

// A request with more pairs than the bound, or one that would give the
// customer more, is refused and the tables keep every byte; a repeated name
// is one pair.
TEST(ShopAccounts, PairsAreBounded) {
  ShopDatabaseDir db;
  const std::map<std::string, std::string> two = {{"TRADEWELL_MAX_CUSTOMER_PAIRS", "2"}};
  const std::map<std::string, std::string> three = {{"TRADEWELL_MAX_CUSTOMER_PAIRS", "3"}};
  const ShopStep steps[] = {
      {with_pairs("NEWUSER", "bob", 1000),
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"}},
      {with_pairs("NEWUSER", "ann", 1001),
       "Too many pairs, at most 1000\n",
       {"NEWUSER failed. Too many pairs for user ann, at most 1000"}},
      {with_pairs("UPDATE", "bob", 1001),
       "Too many pairs, at most 1000\n",
       {"UPDATE failed. Too many pairs for user bob, at most 1000"}},
      {with_pairs("UPDATE", "bob", 1000), "Ok\n", {"LOGIN successful. User bob"}},
      {with_pairs("NEWUSER", "ann", 2), "Ok\n", {"NEWUSER successful. User ann added"}, {}, 0, two},
      {with_pairs("NEWUSER", "cy", 3),
       "Too many pairs, at most 2\n",
       {"NEWUSER failed. Too many pairs for user cy, at most 2"},
       {},
       0,
       two},
      {{"NEWUSER", "cy", "pw", "a=1", "b=2", "a=3"}, "Ok\n", {"NEWUSER successful. User cy added"}, {}, 0, two},
      {with_pairs("UPDATE", "ann", 3),
       "Too many pairs, at most 2\n",
       {"UPDATE failed. Too many pairs for user ann, at most 2"},
       {},
       0,
       two},
      {with_pairs("UPDATE", "ann", 3), "Ok\n", {"LOGIN successful. User ann"}, {}, 0, three},
      // The bound holds for the customer, not only for one request: cy has a
      // and b, so two new names would make four.
      {{"UPDATE", "cy", "pw", "c=1", "d=2"},
       "Too many pairs, at most 3\n",
       {"LOGIN successful. User cy", "UPDATE failed. Too many pairs for user cy, at most 3"},
       {},
       0,
       three},
      {{"UPDATE", "cy", "pw", "a=9", "c=1"}, "Ok\n", {"LOGIN successful. User cy"}, {}, 0, three},
  };
  run_steps_keeping_tables(db, steps, {"user.dbf", "uval.dbf"});
  EXPECT_EQ(db.answer({"LOGIN", "cy", "pw"}), "Ok\na=9\nb=2\nc=1\nSTOP=OK\n");
  IndependentDbf pairs = db.table("uval.dbf");
  ASSERT_TRUE(pairs.ok) << pairs.error;
  EXPECT_EQ(pairs.rows.size(), 1000u + 3u + 2u + 1u);
}

// A request of `count` pairs whose names are longer than the 20 characters
// that the column keeps.
std::vector<std::string> with_long_names(const std::string& command, const std::string& user_id, int count) {
  std::vector<std::string> request = {command, user_id, "pw"};
  for (int i = 0; i < count; ++i) request.push_back(std::to_string(1000 + i) + "_" + kLong + "=" + std::to_string(i));
  return request;
}

// The bound holds for the rows stored. A long name is stored cut and found
// by no later request, so each request that brings it adds a row, and the
// bound counts them all.
TEST(ShopAccounts, PairsWithLongNamesAreBoundedAsStored) {
  ShopDatabaseDir db;
  const std::map<std::string, std::string> five = {{"TRADEWELL_MAX_CUSTOMER_PAIRS", "5"}};
  const ShopStep steps[] = {
      {with_long_names("NEWUSER", "bob", 3),
       "Ok\n",
       {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
        "NEWUSER successful. User bob added"},
       {},
       0,
       five},
      {with_long_names("UPDATE", "bob", 3),
       "Too many pairs, at most 5\n",
       {"LOGIN successful. User bob", "UPDATE failed. Too many pairs for user bob, at most 5"},
       {},
       0,
       five},
      {with_long_names("UPDATE", "bob", 2), "Ok\n", {"LOGIN successful. User bob"}, {}, 0, five},
      {with_long_names("UPDATE", "bob", 1),
       "Too many pairs, at most 5\n",
       {"LOGIN successful. User bob", "UPDATE failed. Too many pairs for user bob, at most 5"},
       {},
       0,
       five},
      // At the bound, any new name is refused.
      {{"UPDATE", "bob", "pw", "short=1"},
       "Too many pairs, at most 5\n",
       {"LOGIN successful. User bob", "UPDATE failed. Too many pairs for user bob, at most 5"},
       {},
       0,
       five},
  };
  run_steps_keeping_tables(db, steps, {"user.dbf", "uval.dbf"});
  IndependentDbf pairs = db.table("uval.dbf");
  ASSERT_TRUE(pairs.ok) << pairs.error;
  EXPECT_EQ(pairs.rows.size(), 5u);

  // Under the default bound, five requests of 998 long names each.
  ShopDatabaseDir large;
  EXPECT_EQ(large.answer(with_long_names("NEWUSER", "ann", 998)), "Ok\n");
  for (int round = 0; round < 4; ++round)
    EXPECT_EQ(large.answer(with_long_names("UPDATE", "ann", 998)), "Too many pairs, at most 1000\n");
  EXPECT_EQ(large.answer(with_long_names("UPDATE", "ann", 2)), "Ok\n");
  IndependentDbf rows = large.table("uval.dbf");
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(rows.rows.size(), 1000u);
}

}  // namespace
