// Numbers of new customers and orders end at 999,999, the widest number of
// their id columns: a table that counts a million rows refuses the next one
// with a clear answer and keeps its bytes. The tables are counted up to there
// by hand (see tests/support/shop_tables.h): their first rows are real, the
// rest a hole that these requests never read, except for the scan of the
// user table that a new account's check for a taken user id makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_tables.h"

namespace {

// The record count in a table's header.
std::uint32_t counted_rows(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[8] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  return header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
}

class ShopNumbering : public testing::Test {
 protected:
  void SetUp() override {
    const ShopStep sign_up[] = {
        {{"NEWUSER", "bob", "pw"},
         "Ok\n",
         {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
          "NEWUSER successful. User bob added"}}};
    run_steps(db, sign_up);
  }

  // Runs `step`, then checks that `table` kept its size and count.
  void expect_refused_untouched(const ShopStep& step, const std::string& table) {
    const auto size = std::filesystem::file_size(db.file(table));
    const std::uint32_t count = counted_rows(db.file(table));
    run_steps(db, {&step, 1});
    EXPECT_EQ(std::filesystem::file_size(db.file(table)), size) << table;
    EXPECT_EQ(counted_rows(db.file(table)), count) << table;
  }

  ShopDatabaseDir db;
};

TEST_F(ShopNumbering, OrdersEndAt999999) {
  write_shop_table(db.file("ord.dbf"), {{{"0", "0", "bob", "no=0|First"}}}, 999999);
  const ShopStep last = {
      {"NEWORDER", "bob", "Last", "1", "1 x Tea"}, "Ok\n999999\n", {"ORDER number 999999 from user bob"}};
  run_steps(db, {&last, 1});
  EXPECT_EQ(counted_rows(db.file("ord.dbf")), 1000000u);

  const std::string full = "ORDER failed. Order table is full, order of user bob not stored";
  expect_refused_untouched({{"NEWORDER", "bob", "One more", "1", "1 x Cup"}, "Order table is full\n", {full}, {full}},
                           "ord.dbf");
  IndependentDbf items = db.table("oval.dbf");
  ASSERT_TRUE(items.ok) << items.error;
  EXPECT_EQ(items.rows, std::vector<std::string>{" 999999|item0|1 x Tea"});
}

TEST_F(ShopNumbering, CustomersEndAt999999) {
  write_shop_table(db.file("user.dbf"), {{{"0", "bob", "pw"}}}, 999999);
  const ShopStep last = {{"NEWUSER", "ann", "pw", "email=a@x"}, "Ok\n", {"NEWUSER successful. User ann added"}};
  run_steps(db, {&last, 1});
  EXPECT_EQ(counted_rows(db.file("user.dbf")), 1000000u);
  IndependentDbf pairs = db.table("uval.dbf");
  ASSERT_TRUE(pairs.ok) << pairs.error;
  EXPECT_EQ(pairs.rows, std::vector<std::string>{" 999999|email|a@x"});

  const std::string full = "NEWUSER failed. User table is full, user cy not added";
  expect_refused_untouched({{"NEWUSER", "cy", "pw", "email=c@x"}, "User table is full\n", {full}, {full}}, "user.dbf");
  EXPECT_EQ(db.table("uval.dbf").rows, pairs.rows);
}

}  // namespace
