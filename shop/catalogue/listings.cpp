/*
 * Implements the three catalogue listing commands. Each one reads its argument lines, opens the
 * items table, gathers the records of one catalogue, and then answers either a not-found line or
 * "Ok" followed by its listing. DB_GETITEMS leaves the grouping by category to CategoryListing.
 * The other two commands scan with for_each_in_catalogue and widen the price columns only over the
 * records they keep.
 */
#include "shop/catalogue/listings.h"

#include <cstddef>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "shop/catalogue/category_index.h"
#include "shop/catalogue/category_listing.h"
#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"

namespace shop {

namespace {

constexpr std::size_t kArgumentMaxChars = 255;

std::string read_argument(Request& request) {
  std::string argument;
  request.next_arg(argument, kArgumentMaxChars);
  return argument;
}

// Blocks formatted while the table is read are held up to this size; the
// rest are formatted when printed.
constexpr std::size_t kHeldBytesWhileReading = 16 * 1024 * 1024;

}  // namespace

void cmd_db_getitems(Request& request, Reply& reply) {
  std::string catalogue = read_argument(request);
  auto table = open_items_table(request.database_dir(), {"GETITEMSDB", "File '%s/items.dbf' is not readable.\n"});
  // The listing may hold up to kHeldBytesWhileReading bytes of formatted blocks and formats the
  // rest when printing, so the table stays open until print returns.
  CategoryListing listing(table.get(), catalogue, kHeldBytesWhileReading);
  if (listing.empty()) {
    reply.print("Could not found any items in database %s\n", catalogue.c_str());
  } else {
    reply.print("Ok\nPRICECOLS  = %d\n\n", listing.price_columns());
    listing.print(reply);
  }
  dbf::close_table(table.get());
}

void cmd_db_getcategorylist(Request& request, Reply& reply) {
  std::string catalogue = read_argument(request);
  auto table = open_items_table(request.database_dir(), {"GETCATEGORYLIST", "File '%sitems.dbf' is not readable.\n"});
  PriceColumns price_columns;
  CategoryIndex categories;
  for_each_in_catalogue(table.get(), catalogue, [&](dbf::Table* item) {
    price_columns.widen(item);
    categories.enter(item);
  });
  // The table is closed before replying because the category names are already held by the index;
  // DB_GETCATEGORY, by contrast, still reads records while printing.
  dbf::close_table(table.get());
  if (categories.empty()) {
    reply.print("Could not find any items in database %s\n", catalogue.c_str());
    return;
  }
  reply.print("Ok\n%d\n%zu\n", price_columns.count(), categories.size());
  for (std::size_t category = 0; category < categories.size(); ++category)
    reply.print("%s\n", categories.name(category).c_str());
}

void cmd_db_getcategory(Request& request, Reply& reply) {
  std::string catalogue = read_argument(request);
  std::string category = read_argument(request);
  auto table = open_items_table(request.database_dir(), {"GETCATEGORYDB", "File '%sitems.dbf' is not readable.\n"});
  PriceColumns price_columns;
  std::vector<int> records;
  for_each_in_catalogue(table.get(), catalogue, [&](dbf::Table* item) {
    // The category is filtered before widen, so items of other categories in the same catalogue do
    // not raise the price columns.
    if (!dbf::string_equals(item, "category", category)) return;
    price_columns.widen(item);
    records.push_back(dbf::record_number(item));
  });
  if (records.empty()) {
    reply.print("Could not find any items in category %s database %s\n", category.c_str(), catalogue.c_str());
  } else {
    reply.print("Ok\n[%s]\n", category.c_str());
    // false: the category is printed once above the blocks, so the blocks carry no category line.
    print_item_blocks(table.get(), records, price_columns.count(), false, reply);
  }
  dbf::close_table(table.get());
}

}  // namespace shop
