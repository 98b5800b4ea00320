#include "shop/catalogue/listings.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/dbf/fields.h"
#include "shop/dbf/records.h"
#include "shop/front/readers.h"

namespace {

constexpr std::size_t kArgumentMaxChars = 255;

std::string read_argument() {
  std::string argument;
  next_arg(argument, kArgumentMaxChars);
  return argument;
}

// A catalogue's categories in the order of their first item and, when kept,
// its items in record order, found in one pass over the table.
struct CoveredItem {
  int record;
  std::size_t category;
};

struct Catalogue {
  int price_columns = 0;
  std::vector<std::string> categories;
  std::vector<CoveredItem> items;
};

// Category names looked up by their text, without a copy of it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

Catalogue read_catalogue(DbfTable* table, std::string_view catalogue, bool keep_items) {
  Catalogue result;
  PriceColumns price_columns;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_of;
  const DbfField* category_field = nullptr;
  for_each_in_catalogue(table, catalogue, [&](DbfTable* item) {
    price_columns.widen(item);
    // sGF's checks, once: the field is there and holds text.
    if (category_field == nullptr) {
      sGF_view(item, "category");
      category_field = find_field(item, "category");
    }
    const std::string_view category = text_in(item->record.data(), *category_field);
    auto found = index_of.find(category);
    if (found == index_of.end()) {
      found = index_of.emplace(std::string(category), result.categories.size()).first;
      result.categories.emplace_back(category);
    }
    if (keep_items) result.items.push_back({item->current, found->second});
  });
  result.price_columns = price_columns.count();
  return result;
}

// Every category's header and blocks in list order. The blocks are formatted
// in record order, in a second pass over the table, each into the text of its
// category; the first record of a category whose block would end the run is
// printed, with the ones after it, by print_item_block after the texts of the
// categories before it, so that the run ends at the same byte.
void print_by_category(DbfTable* table, const Catalogue& items) {
  constexpr int kNone = -1;
  const ItemBlockFormat format(table, items.price_columns, false);
  std::vector<BlockText> blocks(items.categories.size());
  std::vector<int> ending_record(items.categories.size(), kNone);
  for (const CoveredItem& item : items.items) {
    if (ending_record[item.category] != kNone) continue;
    if (!format.append(peekrec(table, item.record), blocks[item.category])) ending_record[item.category] = item.record;
  }
  for (std::size_t category = 0; category < items.categories.size(); ++category) {
    std::printf("[%s]\n", items.categories[category].c_str());
    blocks[category].write_out(stdout);
    if (ending_record[category] == kNone) continue;
    for (const CoveredItem& item : items.items) {
      if (item.category != category || item.record < ending_record[category]) continue;
      gorec(table, item.record);
      print_item_block(table, items.price_columns, false);
    }
  }
}

}  // namespace

void cmd_db_getitems(const std::string& database_dir) {
  std::string catalogue = read_argument();
  auto table = open_items_table(database_dir, {"GETITEMSDB", "File '%s/items.dbf' is not readable.\n"});
  Catalogue items = read_catalogue(table.get(), catalogue, true);
  if (items.categories.empty()) {
    std::printf("Could not found any items in database %s\n", catalogue.c_str());
  } else {
    std::printf("Ok\nPRICECOLS  = %d\n\n", items.price_columns);
    print_by_category(table.get(), items);
  }
  dbfclose(table.get());
}

void cmd_db_getcategorylist(const std::string& database_dir) {
  std::string catalogue = read_argument();
  auto table = open_items_table(database_dir, {"GETCATEGORYLIST", "File '%sitems.dbf' is not readable.\n"});
  Catalogue items = read_catalogue(table.get(), catalogue, false);
  dbfclose(table.get());
  if (items.categories.empty()) {
    std::printf("Could not find any items in database %s\n", catalogue.c_str());
    return;
  }
  std::printf("Ok\n%d\n%zu\n", items.price_columns, items.categories.size());
  for (const std::string& category : items.categories) std::printf("%s\n", category.c_str());
}

void cmd_db_getcategory(const std::string& database_dir) {
  std::string catalogue = read_argument();
  std::string category = read_argument();
  auto table = open_items_table(database_dir, {"GETCATEGORYDB", "File '%sitems.dbf' is not readable.\n"});
  PriceColumns price_columns;
  std::vector<int> records;
  for_each_in_catalogue(table.get(), catalogue, [&](DbfTable* item) {
    if (!sGF_equals(item, "category", category)) return;
    price_columns.widen(item);
    records.push_back(item->current);
  });
  if (records.empty()) {
    std::printf("Could not find any items in category %s database %s\n", category.c_str(), catalogue.c_str());
  } else {
    std::printf("Ok\n[%s]\n", category.c_str());
    print_item_blocks(table.get(), records, price_columns.count(), false);
  }
  dbfclose(table.get());
}
