#include "shop/catalogue/item_block.h"

#include <cstdio>
#include <string>

#include "shop/dbf/fields.h"

namespace {

struct PriceColumn {
  const char* field;
  const char* format;
};

constexpr PriceColumn kPriceColumns[] = {
    {"price1", "%10.2f "}, {"price2", "%10.2f "}, {"price3", "%10.2f"}, {"price4", "%10.2f\n"}, {"price5", "%10.2f\n"},
};

struct TextLine {
  const char* label;
  const char* field;
};

constexpr TextLine kTextLines[] = {
    {"LINE", "linedesc"}, {"DESC", "htmldesc"}, {"IMAGE", "image"}, {"TARGET", "target"}, {"SOUND", "sound"},
};

}  // namespace

void print_item_block(DbfTable* table, int price_columns, bool with_category) {
  std::printf("%s\n", sGF(table, "catalogid").c_str());
  std::printf("%s\n", sGF(table, "name").c_str());
  for (int column = 0; column < price_columns && column < 5; ++column)
    std::printf(kPriceColumns[column].format, xGF(table, kPriceColumns[column].field));
  std::printf("\n");
  if (with_category) std::printf("CATEGORY = %s\n", sGF(table, "category").c_str());
  for (const TextLine& line : kTextLines) {
    std::string text = sGF(table, line.field);
    if (!text.empty()) std::printf("%s = %s\n", line.label, text.c_str());
  }
  double tax = xGF(table, "tax");
  if (tax > 0) std::printf("TAX = %10.2f\n", tax);
  std::printf("\n");
}
