#include "shop/catalogue/search.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shop/catalogue/argument_list.h"
#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/dbf/fields.h"
#include "shop/front/ascii.h"

namespace {

bool word_matches(std::string_view word, std::string_view text) {
  if (word.empty() || word.size() > text.size()) return false;
  auto equal = [](char a, char b) { return ascii_upper(a) == ascii_upper(b); };
  return std::search(text.begin(), text.end(), word.begin(), word.end(), equal) != text.end();
}

void print_found(DbfTable* table, const DbfPredicate& matches) {
  CoveredItems found = collect_items(table, matches);
  std::printf("Ok\n");
  for (const std::string& record : found.records) {
    use_record(table, record);
    print_item_block(table, found.price_columns, true);
  }
  dbfclose(table);
}

}  // namespace

void cmd_db_search_id(const std::string& database_dir) {
  auto table = open_items_table(database_dir, {"SEARCHID", "Failed: file %sitems.dbf is not readable"});
  std::vector<std::string> list = read_argument_list();
  std::unordered_set<std::string> identifiers(list.begin(), list.end());
  print_found(table.get(), [&](DbfTable* item) {
    return !identifiers.empty() && identifiers.contains(sGF(item, "CatalogID"));
  });
}

void cmd_db_search(const std::string& database_dir) {
  auto table = open_items_table(database_dir, {"SEARCH", "File '%sitems.dbf' is not readable."});
  std::vector<std::string> fields = read_argument_list();
  std::vector<std::string> words = read_argument_list();
  print_found(table.get(), [&](DbfTable* item) {
    if (words.empty()) return false;
    for (const std::string& field : fields) {
      std::string text = sGF(item, field);
      for (const std::string& word : words)
        if (word_matches(word, text)) return true;
    }
    return false;
  });
}
