// Orders through the built program: NEWORDER, USERORDERS, ALLORDERS, UPDORDER
// and DELORDER, their answers and log lines, and the rows of ord.dbf and
// oval.dbf as an independent reader sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_tables.h"

namespace {

const ShopStep kSignUpBob = {{"NEWUSER", "bob", "pw", "email=b@x"},
                             "Ok\n",
                             {"INIT CREATING NEW DATABASE IN: db\\", "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED",
                              "NEWUSER successful. User bob added"}};

TEST(ShopOrders, PlaceListUpdateDelete) {
  ShopDatabaseDir db;
  const std::string long_text(250, 't');
  const std::string long_item(1500, 'i');
  const ShopStep steps[] = {
      kSignUpBob,
      {{"NEWUSER", "ann", "pw"}, "Ok\n", {"NEWUSER successful. User ann added"}},
      {{"ALLORDERS"}, "Ok\n"},
      {{"USERORDERS", "bob"}, "Ok\n"},
      {{"NEWORDER", "bob", "Express", "2", "2 x Tea", "1 x Cup"}, "Ok\n0\n", {"ORDER number 0 from user bob"}},
      {{"USERORDERS", "bob"}, "Ok\nbob\nno=0|Express\n2 x Tea\n1 x Cup\n\n"},
      // Refused before the database is touched: nothing is stored.
      {{"NEWORDER", "bob", "Short", "3", "a", "b"},
       "Wrong number of items\n",
       {},
       {"ORDER failed. Wrong number of items"}},
      {{"NEWORDER", "bob", "Negative", "-1"},
       "Not enough memory for items list\n",
       {},
       {"ORDER Not enough mem to alloc array of -1 char*", ""}},
      {{"NEWORDER", "zed", "Who", "1", "x"},
       "Unknown user zed",
       {"ORDER failed. Unknown user zed"},
       {"ORDER failed. Unknown user zed"}},
      // No item lines; a count that is not a number counts as none.
      {{"NEWORDER", "ann", "Nothing", "0"}, "Ok\n1\n", {"ORDER number 1 from user ann"}},
      {{"NEWORDER", "ann", "Letters", "abc", "not an item"}, "Ok\n2\n", {"ORDER number 2 from user ann"}},
      // The text is cut with its prefix to 200; a long item line is one item, cut to 255;
      // an empty line and the end mark are items too.
      {{"NEWORDER", "bob", long_text, " 3 items", long_item, "", "<THAT'S EOF>"},
       "Ok\n3\n",
       {"ORDER number 3 from user bob"}},
      {{"UPDORDER", "0", "Paid"}, "Ok\n", {"UPDATEORDER Order #0 was updated"}},
      {{"UPDORDER", "7", "Lost"}, "Order 7 not found for update\n"},
      {{"DELORDER", "1"}, "Ok\n", {"DELORDER Order #1 was deleted"}},
      {{"DELORDER", "1"}, "Ok\n"},
      {{"UPDORDER", "1", "Gone"}, "Order 1 not found for update\n"},
      {{"USERORDERS", "ann"}, "Ok\nann\nno=2|Letters\n\n"},
      {{"USERORDERS", "nobody"},
       "User nobody not found\n",
       {"USERORDERS failed. User nobody not found"},
       {"USERORDERS failed. User nobody not found"}},
      {{"ALLORDERS"},
       "Ok\nbob\nPaid\n2 x Tea\n1 x Cup\n\nann\nno=2|Letters\n\nbob\n" + ("no=3|" + long_text).substr(0, 200) + "\n" +
           long_item.substr(0, 255) + "\n\n<THAT'S EOF>\n\n"},
      // Deleted numbers are not reused.
      {{"NEWORDER", "ann", "Again", "1", "1 x Pot"}, "Ok\n4\n", {"ORDER number 4 from user ann"}},
  };
  run_steps(db, steps);

  IndependentDbf orders = db.table("ord.dbf");
  ASSERT_TRUE(orders.ok) << orders.error;
  EXPECT_EQ(orders.fields, "fields ID N 6 0, UID N 6 0, UNAME C 20 0, INFO C 200 0, SUM N 6 2, DATE D 6 0");
  EXPECT_EQ(orders.rows, (std::vector<std::string>{
                             " 0|0|bob|Paid||", "*1|1|ann|no=1|Nothing||", " 2|1|ann|no=2|Letters||",
                             " 3|0|bob|" + ("no=3|" + long_text).substr(0, 200) + "||", " 4|1|ann|no=4|Again||"}));
  IndependentDbf items = db.table("oval.dbf");
  ASSERT_TRUE(items.ok) << items.error;
  EXPECT_EQ(items.rows,
            (std::vector<std::string>{" 0|item0|2 x Tea", " 0|item1|1 x Cup", " 3|item0|" + long_item.substr(0, 255),
                                      " 3|item1|", " 3|item2|<THAT'S EOF>", " 4|item0|1 x Pot"}));
}

// Appends `copies` copies of the last record of a table written by the
// program, the n-th copy numbered `first + n` in its leading N 6 field.
void append_numbered_copies(const std::string& path, int first, int copies) {
  std::string bytes = read_file(path);
  auto le = [&](std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  const std::uint32_t count = le(4, 4), header_length = le(8, 2), record_length = le(10, 2);
  const std::string last = bytes.substr(header_length + (count - 1) * record_length, record_length);
  for (int n = 0; n < copies; ++n) {
    std::string record = last;
    std::string number = std::to_string(first + n);
    record.replace(1, 6, std::string(6 - number.size(), ' ') + number);
    bytes += record;
  }
  const std::uint32_t total = count + static_cast<std::uint32_t>(copies);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(total >> (8 * i));
  write_file(path, bytes);
}

TEST(ShopOrders, ListingsGoBeyond1024Orders) {
  ShopDatabaseDir db;
  const ShopStep steps[] = {kSignUpBob,
                            {{"NEWORDER", "bob", "Tea", "1", "1 x Tea"}, "Ok\n0\n", {"ORDER number 0 from user bob"}}};
  run_steps(db, steps);
  constexpr int kOrders = 1100;
  append_numbered_copies(db.file("ord.dbf"), 1, kOrders - 1);
  append_numbered_copies(db.file("oval.dbf"), 1, kOrders - 1);

  std::string expected = "Ok\n";
  for (int n = 0; n < kOrders; ++n) expected += "bob\nno=0|Tea\n1 x Tea\n\n";
  EXPECT_EQ(db.answer({"USERORDERS", "bob"}), expected);
  EXPECT_EQ(db.answer({"ALLORDERS"}), expected);
  EXPECT_EQ(db.answer({"NEWORDER", "bob", "Next", "0"}), "Ok\n" + std::to_string(kOrders) + "\n");
}

// The listings join each order to its item rows wherever they lie in the
// file: rows of several orders interleaved, a repeated item name (first place,
// last value), deleted rows of either table, items of no listed order. Two
// active rows with one number (left by runs that once took the same count)
// are listed twice, each time as the first of them.
TEST(ShopOrders, ListingsJoinInterleavedRowsInFileOrder) {
  ShopDatabaseDir db;
  const ShopStep sign_up[] = {kSignUpBob, {{"NEWUSER", "ann", "pw"}, "Ok\n", {"NEWUSER successful. User ann added"}}};
  run_steps(db, sign_up);
  write_shop_table(db.file("ord.dbf"), {{{"0", "0", "bob", "no=0|First"}},
                                        {{"1", "1", "ann", "no=1|Gone"}, true},
                                        {{"2", "1", "ann", "no=2|Second"}},
                                        {{"3", "0", "bob", "no=3|Third"}},
                                        {{"2", "1", "ann", "no=2|Twin"}}});
  write_shop_table(db.file("oval.dbf"), {{{"3", "item0", "3 first"}},
                                         {{"0", "item0", "0 first"}},
                                         {{"2", "item0", "2 only"}},
                                         {{"0", "item1", "0 second"}},
                                         {{"1", "item0", "of the deleted order"}},
                                         {{"3", "item1", "3 second"}},
                                         {{"0", "item2", "deleted row"}, true},
                                         {{"0", "item0", "0 first, again"}},
                                         {{"9", "item0", "of no order"}},
                                         {{"3", "item2", "3 third"}}});
  const std::string bob0 = "bob\nno=0|First\n0 first, again\n0 second\n\n";
  const std::string ann2 = "ann\nno=2|Second\n2 only\n\n";
  const std::string bob3 = "bob\nno=3|Third\n3 first\n3 second\n3 third\n\n";
  const ShopStep steps[] = {
      {{"ALLORDERS"}, "Ok\n" + bob0 + ann2 + bob3 + ann2},
      {{"USERORDERS", "bob"}, "Ok\n" + bob0 + bob3},
      {{"USERORDERS", "ann"}, "Ok\n" + ann2 + ann2},
  };
  run_steps(db, steps);
}

// Item lines of count n for a NEWORDER of bob.
std::vector<std::string> order_of(const std::string& count, int lines) {
  std::vector<std::string> request = {"NEWORDER", "bob", "Bulk", count};
  for (int i = 0; i < lines; ++i) request.push_back(std::to_string(i) + " x Tea");
  return request;
}

// An order of more item lines than the bound is refused as soon as its count
// is read, before any item line and before the tables are opened: the tables
// keep every byte.
TEST(ShopOrders, ItemLinesAreBounded) {
  ShopDatabaseDir db;
  const ShopStep sign_up[] = {kSignUpBob};
  run_steps(db, sign_up);
  const std::map<std::string, std::string> three = {{"TRADEWELL_MAX_ORDER_LINES", "3"}};
  const std::string over_default = "ORDER failed. Too many items: 1001, at most 1000";
  const ShopStep steps[] = {
      {order_of("1000", 1000), "Ok\n0\n", {"ORDER number 0 from user bob"}},
      {order_of("1001", 1001), "Too many items, at most 1000\n", {}, {over_default}},
      // The count alone decides: the lines are not even read.
      {order_of("1000000", 0),
       "Too many items, at most 1000\n",
       {},
       {"ORDER failed. Too many items: 1000000, at most 1000"}},
      {order_of("3", 3), "Ok\n1\n", {"ORDER number 1 from user bob"}, {}, 0, three},
      {order_of("4", 4), "Too many items, at most 3\n", {}, {"ORDER failed. Too many items: 4, at most 3"}, 0, three},
      {order_of("4", 4), "Ok\n2\n", {"ORDER number 2 from user bob"}, {}, 0, {{"TRADEWELL_MAX_ORDER_LINES", "4"}}},
  };
  run_steps_keeping_tables(db, steps, {"ord.dbf", "oval.dbf"});
  IndependentDbf items = db.table("oval.dbf");
  ASSERT_TRUE(items.ok) << items.error;
  EXPECT_EQ(items.rows.size(), 1000u + 3u + 4u);
}

}  // namespace
