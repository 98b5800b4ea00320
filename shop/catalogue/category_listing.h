// The body of DB_GETITEMS (listings.h): for each category of a catalogue, in
// the order of its first item, "[<category>]" and the item blocks of its items
// in record order, with the catalogue's price columns and without category
// lines; the same bytes, and the same end of a run cut short by a field, as
// print_item_block on each item in that order.
//
// The constructor reads the table once: it finds the categories and the price
// columns, and formats the blocks as it meets them, each into the text of its
// category, with the columns seen so far. When an item widens the printed
// columns, the blocks formatted before it are let go; once the texts hold
// `held_bytes_limit` bytes, the rest are left. `print` formats what is left,
// reading only the records it needs again, and writes each category to the
// reply as soon as it and the ones before it are complete, so that a table
// kept in category order holds little more than the limit.
//
// The first item of a category whose block would end the run is printed, with
// the category's items after it, by print_item_block after everything before
// it.
#pragma once
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "dbf/table.h"
#include "shop/catalogue/category_index.h"
#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/front/reply.h"

namespace shop {

class CategoryListing {
 public:
  CategoryListing(dbf::Table* table, std::string_view catalogue, std::size_t held_bytes_limit);
  bool empty() const { return categories_.empty(); }
  int price_columns() const { return price_columns_.count(); }
  void print(Reply& reply);

 private:
  static constexpr int kNone = -1;
  static constexpr int kNoEnd = std::numeric_limits<int>::max();

  struct Item {
    int record;
    std::size_t category;
  };
  // A category's blocks: those of the items before the first one formatted
  // while reading, then those formatted while reading and those after.
  struct Blocks {
    BlockText before;
    BlockText rest;
    int ending_record = kNone;  // the first whose block would end the run
  };

  void read(dbf::Table* item);
  void let_go_of_formatted(int from_record);
  void format(const char* record_bytes, const Item& item, BlockText& text);
  void print_category(std::size_t category, Reply& reply);

  dbf::Table* table_;
  std::size_t held_bytes_limit_;
  CategoryIndex categories_;
  PriceColumns price_columns_;
  std::vector<Item> items_;
  std::vector<Blocks> blocks_;
  int printed_columns_ = kNone;
  std::optional<ItemBlockFormat> format_;  // with `printed_columns_`
  // Blocks formatted while reading: those of the records from, up to to.
  int formatted_from_ = 0;
  int formatted_to_ = kNoEnd;
  std::size_t held_bytes_ = 0;
};

}  // namespace shop
