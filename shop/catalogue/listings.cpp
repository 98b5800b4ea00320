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

// A catalogue's categories in the order of their first item, each with the
// number of its last item and, when kept, its items in record order, found in
// one pass over the table.
struct CoveredItem {
  int record;
  std::size_t category;
};

struct Category {
  std::string name;
  int last_record;
};

struct Catalogue {
  int price_columns = 0;
  std::vector<Category> categories;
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
      result.categories.push_back({std::string(category), item->current});
    }
    result.categories[found->second].last_record = item->current;
    if (keep_items) result.items.push_back({item->current, found->second});
  });
  result.price_columns = price_columns.count();
  return result;
}

// Every category's header and blocks in list order. The blocks are formatted
// in record order, in a second pass over the table, each into the text of its
// category, and a category is printed (and its text let go) as soon as it and
// the ones before it are complete: a table kept in category order is printed
// as it is read. The first record of a category whose block would end the
// run is printed, with the ones after it, by print_item_block after the texts
// before it, so that the run ends at the same byte.
class CategoryPrinter {
 public:
  CategoryPrinter(DbfTable* table, const Catalogue& items)
      : table_(table),
        items_(items),
        format_(table, items.price_columns, false),
        blocks_(items.categories.size()),
        ending_record_(items.categories.size(), kNone) {}

  void print() {
    for (const CoveredItem& item : items_.items) {
      if (ending_record_[item.category] == kNone &&
          !format_.append(peekrec(table_, item.record), blocks_[item.category]))
        ending_record_[item.category] = item.record;
      while (printed_ < items_.categories.size() && items_.categories[printed_].last_record <= item.record)
        print_category(printed_++);
    }
  }

 private:
  static constexpr int kNone = -1;

  void print_category(std::size_t category) {
    std::printf("[%s]\n", items_.categories[category].name.c_str());
    blocks_[category].write_out(stdout);
    blocks_[category] = BlockText();
    if (ending_record_[category] == kNone) return;
    for (const CoveredItem& item : items_.items) {
      if (item.category != category || item.record < ending_record_[category]) continue;
      gorec(table_, item.record);
      print_item_block(table_, items_.price_columns, false);
    }
  }

  DbfTable* table_;
  const Catalogue& items_;
  const ItemBlockFormat format_;
  std::vector<BlockText> blocks_;
  std::vector<int> ending_record_;  // the first whose block would end the run
  std::size_t printed_ = 0;         // categories printed, in list order
};

}  // namespace

void cmd_db_getitems(const std::string& database_dir) {
  std::string catalogue = read_argument();
  auto table = open_items_table(database_dir, {"GETITEMSDB", "File '%s/items.dbf' is not readable.\n"});
  Catalogue items = read_catalogue(table.get(), catalogue, true);
  if (items.categories.empty()) {
    std::printf("Could not found any items in database %s\n", catalogue.c_str());
  } else {
    std::printf("Ok\nPRICECOLS  = %d\n\n", items.price_columns);
    CategoryPrinter(table.get(), items).print();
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
