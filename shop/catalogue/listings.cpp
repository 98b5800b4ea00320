#include "shop/catalogue/listings.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/dbf/fields.h"
#include "shop/front/readers.h"

namespace {

constexpr std::size_t kArgumentMaxChars = 255;

std::string read_argument() {
  std::string argument;
  next_arg(argument, kArgumentMaxChars);
  return argument;
}

DbfPredicate in_catalogue(const std::string& catalogue) {
  return [&catalogue](DbfTable* table) { return sGF_equals(table, "database", catalogue); };
}

struct Category {
  std::string name;
  std::vector<std::string> records;
};

// The categories of the covered items in the order of their first item, with
// copies of the items' records when `keep_records`, in one pass over the
// table.
struct Catalogue {
  int price_columns = 0;
  std::vector<Category> categories;
};

Catalogue read_catalogue(DbfTable* table, const std::string& catalogue, bool keep_records) {
  Catalogue result;
  std::unordered_map<std::string, std::size_t> index_of;
  for_each_item(table, in_catalogue(catalogue), [&](DbfTable* item) {
    result.price_columns = widen_price_columns(item, result.price_columns);
    std::string category = sGF(item, "category");
    auto [entry, is_new] = index_of.try_emplace(category, result.categories.size());
    if (is_new) result.categories.push_back({category, {}});
    if (keep_records) result.categories[entry->second].records.push_back(item->record);
  });
  return result;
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
    for (const Category& category : items.categories) {
      std::printf("[%s]\n", category.name.c_str());
      print_item_blocks(table.get(), category.records, items.price_columns, false);
    }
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
  for (const Category& category : items.categories) std::printf("%s\n", category.name.c_str());
}

void cmd_db_getcategory(const std::string& database_dir) {
  std::string catalogue = read_argument();
  std::string category = read_argument();
  auto table = open_items_table(database_dir, {"GETCATEGORYDB", "File '%sitems.dbf' is not readable.\n"});
  CoveredItems items = collect_items(table.get(), [&](DbfTable* item) {
    return sGF_equals(item, "database", catalogue) && sGF_equals(item, "category", category);
  });
  if (items.records.empty()) {
    std::printf("Could not find any items in category %s database %s\n", category.c_str(), catalogue.c_str());
  } else {
    std::printf("Ok\n[%s]\n", category.c_str());
    print_item_blocks(table.get(), items.records, items.price_columns, false);
  }
  dbfclose(table.get());
}
