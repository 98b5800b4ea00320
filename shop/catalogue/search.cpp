/*
 * Implements the two searches over every active item. Each one opens the table, reads its argument
 * lists, and builds a predicate for print_found. print_found collects the matching records with
 * their price columns, answers "Ok", prints their blocks with the category line, and then closes
 * the table. DB_SEARCH merges repeated field names and builds a single WordFinder for all the
 * words before the scan.
 */
#include "shop/catalogue/search.h"

#include <set>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "shop/catalogue/argument_list.h"
#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/catalogue/word_finder.h"

namespace shop {

namespace {

// The fields in list order, each once: names that differ only in the case of
// letters name the same field, whose text and verdict are the same again.
std::vector<std::string> distinct_fields(const std::vector<std::string>& fields) {
  std::set<std::string> seen;
  std::vector<std::string> distinct;
  for (const std::string& field : fields)
    if (seen.insert(base::ascii_upper(field)).second) distinct.push_back(field);
  return distinct;
}

void print_found(Reply& reply, dbf::Table* table, const dbf::Predicate& matches) {
  CoveredItems found = collect_items(table, matches);
  reply.write("Ok\n");
  print_item_blocks(table, found.records, found.price_columns, true, reply);
  dbf::close_table(table);
}

}  // namespace

void cmd_db_search_id(Request& request, Reply& reply) {
  auto table = open_items_table(request.database_dir(), {"SEARCHID", "Failed: file %sitems.dbf is not readable"});
  std::vector<std::string> list = read_argument_list(request);
  std::unordered_set<std::string> identifiers(list.begin(), list.end());
  print_found(reply, table.get(), [&](dbf::Table* item) {
    // The empty check comes first, so with an empty list the CatalogID field is never read.
    return !identifiers.empty() && identifiers.contains(dbf::get_string(item, "CatalogID"));
  });
}

void cmd_db_search(Request& request, Reply& reply) {
  auto table = open_items_table(request.database_dir(), {"SEARCH", "File '%sitems.dbf' is not readable."});
  const std::vector<std::string> fields = distinct_fields(read_argument_list(request));
  const std::vector<std::string> words = read_argument_list(request);
  const WordFinder finder(words);
  print_found(reply, table.get(), [&](dbf::Table* item) {
    // An empty word list matches before any field is read, so a listed numeric field cannot end
    // the run.
    if (words.empty()) return false;
    for (const std::string& field : fields)
      if (finder.found_in(dbf::get_string(item, field))) return true;
    return false;
  });
}

}  // namespace shop
