/*
 * Checks CategoryIndex against a std::map model over 4507 records holding 1507 distinct names.
 * Every `enter` must answer the first-seen number, and afterwards each name and last record must
 * match.
 */
#include "shop/catalogue/category_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Names that a lookup must tell apart: prefixes of each other, the empty
// name, the same letters in another case, and enough of them (with repeats
// in every order) for the index to grow several times.
std::vector<std::string> category_names() {
  std::vector<std::string> names = {"", "Tea", "Te", "Tea2", "tea", "TEA", "T"};
  // 7919 shares no factor with 1500, so each of the 1500 names appears exactly once, out of order.
  for (int i = 0; i < 1500; ++i) names.push_back("Category " + std::to_string(i * 7919 % 1500));
  // Likewise 31 and 1000: each of the first 1000 names recurs three times, so most later enters
  // are lookups.
  for (int i = 0; i < 3000; ++i) names.push_back(names[static_cast<std::size_t>(i * 31 % 1000)]);
  return names;
}

}  // namespace

TEST(CategoryIndex, NumbersNamesInTheOrderOfTheirFirstRecord) {
  ScratchDir dir;
  auto table = dbf::create_table(dir.file("items"));
  dbf::add_field(table.get(), "category", 'C', 20, 0);
  dbf::alloc_buffers(table.get());
  const std::vector<std::string> names = category_names();
  for (const std::string& name : names) {
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "category", name);
    dbf::write_record(table.get());
  }

  CategoryIndex index;
  std::map<std::string, std::size_t> expected_numbers;
  std::vector<std::string> expected_names;
  std::map<std::string, int> expected_last;
  dbf::go_to_record(table.get(), 0);
  do {
    // Records are numbered from 0 in append order, so the number picks the name written there.
    const std::string& name = names[static_cast<std::size_t>(dbf::record_number(table.get()))];
    // emplace keeps the first number of a repeat, and `at` then points at it.
    auto [at, added] = expected_numbers.emplace(name, expected_names.size());
    if (added) expected_names.push_back(name);
    expected_last[name] = dbf::record_number(table.get());
    ASSERT_EQ(index.enter(table.get()), at->second)
        << "record " << dbf::record_number(table.get()) << " '" << name << "'";
  } while (dbf::skip_records(table.get(), 1));

  ASSERT_EQ(index.size(), expected_names.size());
  for (std::size_t category = 0; category < index.size(); ++category) {
    EXPECT_EQ(index.name(category), expected_names[category]);
    EXPECT_EQ(index.last_record(category), expected_last[expected_names[category]]);
  }
}

}  // namespace shop
