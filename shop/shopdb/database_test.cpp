// The owner of an open database closes it on every way out of its scope.
#include "shop/shopdb/database.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shop/shopdb/customer.h"
#include "tests/support/independent_dbf.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Each call opens the database and leaves by one of two ways: early when the
// user id is taken, or after handing the database to a second owner. Rows
// are counted in the table's header only by the close, and the lock is taken
// afresh by every open: an owner that did not close would leave the rows
// uncounted and keep the next open waiting for the lock.
TEST(ShopDatabaseOwner, ClosesOnEveryWayOut) {
  ScratchDir dir;
  const std::string database_dir = dir.path() + "/";
  auto sign_up = [&](int number, const char* user_id) {
    ShopDatabase database = open_database(database_dir);
    if (!add_user(database, number, user_id, "pw")) return false;
    ShopDatabase owner = std::move(database);
    return true;
  };
  EXPECT_TRUE(sign_up(0, "amy"));
  EXPECT_FALSE(sign_up(1, "amy"));
  EXPECT_TRUE(sign_up(1, "bob"));

  IndependentDbf users = read_with_independent_reader(dir.file("user.dbf"));
  ASSERT_TRUE(users.ok) << users.error;
  EXPECT_EQ(users.rows, (std::vector<std::string>{" 0|amy|pw||", " 1|bob|pw||"}));
}

}  // namespace

}  // namespace shop
