#include "shop/catalogue/category_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "tests/support/child_run.h"
#include "tests/support/items_layout.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

struct Item {
  std::string database = "shop";
  std::string category;
  int prices = 1;
  std::string price3 = "3.00";
  std::string tax = "0";
  bool deleted = false;
};

// Writes `items` as "items.dbf" in the working directory; every item has
// texts of its own, so that a block out of place shows.
void write_items(const std::vector<Item>& items) {
  auto table = dbf::create_table("items");
  for (const ItemsField& field : kItemsLayout)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  dbf::alloc_buffers(table.get());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const std::string number = std::to_string(i);
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "database", item.database);
    dbf::put_string(table.get(), "category", item.category);
    dbf::put_string(table.get(), "catalogid", "ID" + number);
    dbf::put_string(table.get(), "name", "Item " + number);
    dbf::put_int(table.get(), "prices", item.prices);
    dbf::put_text(table.get(), "price1", number + ".50");
    dbf::put_text(table.get(), "price2", "2.25");
    dbf::put_text(table.get(), "price3", item.price3);
    dbf::put_text(table.get(), "price4", "4");
    dbf::put_text(table.get(), "price5", "-5.5");
    dbf::put_string(table.get(), "linedesc", i % 2 ? "Line " + number : "");
    dbf::put_string(table.get(), "htmldesc", "<p>" + number + "</p>");
    dbf::put_text(table.get(), "tax", item.tax);
    dbf::write_record(table.get());
    if (item.deleted) dbf::delete_record(table.get());
  }
  dbf::close_table(table.get());
}

// The listing as its definition reads: the categories in the order of their
// first item, and for each a scan of the table that prints the blocks of its
// items one at a time.
void print_by_scans(const std::string& catalogue) {
  auto table = dbf::open_table_in("", "items", dbf::kReadOnly);
  PriceColumns price_columns;
  std::vector<std::string> categories;
  for_each_in_catalogue(table.get(), catalogue, [&](dbf::Table* item) {
    price_columns.widen(item);
    std::string category = dbf::get_string(item, "category");
    if (std::find(categories.begin(), categories.end(), category) == categories.end()) categories.push_back(category);
  });
  StreamReply reply(stdout);
  for (const std::string& category : categories) {
    std::printf("[%s]\n", category.c_str());
    for_each_in_catalogue(table.get(), catalogue, [&](dbf::Table* item) {
      if (dbf::get_string(item, "category") == category) print_item_block(item, price_columns.count(), false, reply);
    });
  }
  std::printf("END\n");
}

void print_listing(const std::string& catalogue, std::size_t held_bytes_limit) {
  auto table = dbf::open_table_in("", "items", dbf::kReadOnly);
  CategoryListing listing(table.get(), catalogue, held_bytes_limit);
  StreamReply reply(stdout);
  listing.print(reply);
  std::printf("END\n");
}

// Runs both ways over `items`, with held-bytes limits from none at all (every
// block formatted when printed) to more than the listing.
void expect_listing_as_by_scans(const std::vector<Item>& items, bool ends_early) {
  ScratchDir dir;
  auto output_of = [&](const std::function<void()>& print) {
    return run_in_child(
               [&] {
                 write_items(items);
                 print();
               },
               dir.path())
        .out;
  };
  const std::string by_scans = output_of([] { print_by_scans("shop"); });
  EXPECT_EQ(by_scans.find("END") == std::string::npos, ends_early) << by_scans;
  EXPECT_NE(by_scans.find("ID0\r\n"), std::string::npos) << by_scans;
  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{150}, std::size_t{600}, std::size_t{1} << 30}) {
    SCOPED_TRACE("held bytes limit " + std::to_string(limit));
    EXPECT_EQ(output_of([limit] { print_listing("shop", limit); }), by_scans);
  }
}

Item in(const char* category, int prices = 1) { return Item{.category = category, .prices = prices}; }

}  // namespace

// Categories interleaved and in runs; the price columns widened by later
// items (the blocks before them then have fewer columns than the listing),
// by a deleted item and by another catalogue (neither counts), and past the
// five columns printed.
TEST(CategoryListing, PrintsTheBlocksOfEachCategoryAsScansWould) {
  Item deleted = in("Tea", 5);
  deleted.deleted = true;
  Item other = in("Tea", 6);
  other.database = "other";
  expect_listing_as_by_scans({in("Tea"), in("Coffee"), in("Tea", 2), deleted, other, in("Cocoa"), in("Coffee", 3),
                              in("Tea"), in(""), in("Cocoa"), in("Cocoa", 2)},
                             false);
  expect_listing_as_by_scans({in("Tea", 2), in("Tea"), in("Coffee", 4), in("Coffee", 7), in("Cocoa", 9), in("Cocoa")},
                             false);
}

// A bad amount ends the run at its block, after everything printed before
// it: a price beyond the columns of the items before it, read only once a
// later item widens them; a bad tax in a category printed after the one that
// ends the run is never reached.
TEST(CategoryListing, EndsTheRunWhereScansWould) {
  Item bad_price = in("Tea");
  bad_price.price3 = "3x";
  Item bad_tax = in("Coffee");
  bad_tax.tax = "t";
  expect_listing_as_by_scans({in("Tea"), bad_tax, in("Coffee"), bad_price, in("Tea"), in("Coffee", 3), in("Tea")},
                             true);
  bad_tax.category = "Tea";
  expect_listing_as_by_scans({in("Coffee"), in("Tea"), in("Coffee"), bad_tax, in("Tea"), in("Coffee")}, true);
}

}  // namespace shop
