#include "tests/support/items_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace {

// The tests' items tables are laid out as the catalogue the shops ship:
// demo/items.csv begins with that layout in dbftool's form
// (NAME:TYPE:LENGTH[:DECIMALS], comma-separated).
TEST(ItemsLayout, IsTheLayoutOfTheShippedCatalogue) {
  const std::string csv = read_file(TRADEWELL_SOURCE_DIR "/demo/items.csv");
  const std::string shipped = csv.substr(0, csv.find_first_of("\r\n"));
  std::string layout;
  for (const ItemsField& field : kItemsLayout) {
    layout +=
        (layout.empty() ? "" : ",") + std::string(field.name) + ":" + field.type + ":" + std::to_string(field.length);
    if (field.type == 'N') layout += ":" + std::to_string(field.decimals);
  }
  EXPECT_EQ(layout, shipped);
}

}  // namespace
