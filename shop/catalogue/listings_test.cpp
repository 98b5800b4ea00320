// The catalogue commands run in this process on requests built from text:
// each reply's exact bytes.
#include "shop/catalogue/listings.h"

#include <gtest/gtest.h>

#include <string>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "shop/catalogue/search.h"
#include "tests/support/items_layout.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Two catalogues in "items.dbf" of `dir`: Tea and Coffee items in "shop",
// one deleted, and one item in "other".
void write_catalogue(const std::string& dir) {
  // The table is created with the shared kItemsLayout, so the commands find the fields they read
  // in a merchant's table.
  auto table = dbf::create_table_in(dir, "items");
  for (const ItemsField& field : kItemsLayout)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  dbf::alloc_buffers(table.get());
  const struct {
    const char* database;
    const char* category;
    const char* catalogid;
    int prices;
    const char* tax;
    bool deleted;
  } items[] = {{"shop", "Tea", "T1", 1, "0", false},
               {"shop", "Coffee", "C1", 2, "1.5", false},
               {"shop", "Tea", "T2", 1, "0", false},
               {"shop", "Cocoa", "X1", 3, "0", true},
               {"other", "Tea", "O1", 1, "0", false}};
  for (const auto& item : items) {
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "database", item.database);
    dbf::put_string(table.get(), "category", item.category);
    dbf::put_string(table.get(), "catalogid", item.catalogid);
    dbf::put_string(table.get(), "name", std::string("Name ") + item.catalogid);
    // The live shop items have prices 1 and 2, so the shop listing has two price columns; Cocoa's
    // 3 does not count because that item is deleted.
    dbf::put_int(table.get(), "prices", item.prices);
    dbf::put_text(table.get(), "price1", "1.25");
    dbf::put_text(table.get(), "price2", "20");
    // Only C1 has a tax other than 0, and it is the only expected block with a TAX line.
    dbf::put_text(table.get(), "tax", item.tax);
    dbf::write_record(table.get());
    // The record is deleted after it is written, so Cocoa stays in the file but every scan skips
    // it, and no reply names it.
    if (item.deleted) dbf::delete_record(table.get());
  }
  dbf::close_table(table.get());
}

TEST(CatalogueCommands, AnswerIntoTheReply) {
  ScratchDir dir;
  // The path ends in a slash because open_items_table joins the directory and "items.dbf" with no
  // separator.
  const std::string database_dir = dir.path() + "/";
  write_catalogue(database_dir);
  // The blocks as the listings print them, without a category line; with two price columns both
  // prices appear, each ten characters wide.
  const std::string t1 = "T1\nName T1\n      1.25      20.00 \n\n";
  const std::string c1 = "C1\nName C1\n      1.25      20.00 \nTAX =       1.50\n\n";
  const std::string t2 = "T2\nName T2\n      1.25      20.00 \n\n";
  // Tea comes before Coffee because its first item comes first. An empty request leaves the
  // catalogue empty and gets the not-found text. The searches cover both catalogues, and the name
  // search, whose only hit has one price column, prints price1 alone.
  const struct {
    void (*command)(Request&, Reply&);
    std::string lines;
    std::string reply;
  } cases[] = {
      {cmd_db_getcategorylist, "shop\n", "Ok\n2\n2\nTea\nCoffee\n"},
      {cmd_db_getcategorylist, "none\n", "Could not find any items in database none\n"},
      {cmd_db_getitems, "shop\n", "Ok\nPRICECOLS  = 2\n\n[Tea]\n" + t1 + t2 + "[Coffee]\n" + c1},
      {cmd_db_getitems, "", "Could not found any items in database \n"},
      {cmd_db_getcategory, "shop\nCoffee\n", "Ok\n[Coffee]\n" + c1},
      {cmd_db_getcategory, "shop\nCocoa\n", "Could not find any items in category Cocoa database shop\n"},
      {cmd_db_search_id, "2\nC1\nX1\n",
       "Ok\nC1\nName C1\n      1.25      20.00 \nCATEGORY = Coffee\nTAX =       1.50\n\n"},
      {cmd_db_search, "1\nname\n1\nt2\n", "Ok\nT2\nName T2\n      1.25 \nCATEGORY = Tea\n\n"},
  };
  for (const auto& c : cases) {
    // A fresh Request and TextReply for each case, so no arguments or output carry over from one
    // case to the next.
    Request request(database_dir, c.lines);
    TextReply reply;
    c.command(request, reply);
    EXPECT_EQ(reply.text(), c.reply) << c.lines;
  }
}

}  // namespace

}  // namespace shop
