// The layout of items.dbf, the merchant's catalogue, for every test,
// benchmark and fuzz target that makes an items table: the fields and widths
// of the catalogue the sample shops ship (the first line of demo/items.csv,
// which support_test holds to this table). Names are as dBASE stores them.
// `items_field_offset` tells where a field begins in a record (the deletion
// flag is byte 0), for tests that damage one field of a written table.
#pragma once
#include <string_view>

struct ItemsField {
  const char* name;
  char type;  // 'C' text, 'N' number
  int length;
  int decimals;
};

inline constexpr ItemsField kItemsLayout[] = {
    {"DATABASE", 'C', 20, 0}, {"CATEGORY", 'C', 30, 0}, {"CATALOGID", 'C', 12, 0}, {"NAME", 'C', 40, 0},
    {"PRICES", 'N', 2, 0},    {"PRICE1", 'N', 10, 2},   {"PRICE2", 'N', 10, 2},    {"PRICE3", 'N', 10, 2},
    {"PRICE4", 'N', 10, 2},   {"PRICE5", 'N', 10, 2},   {"LINEDESC", 'C', 80, 0},  {"HTMLDESC", 'C', 200, 0},
    {"IMAGE", 'C', 40, 0},    {"TARGET", 'C', 20, 0},   {"SOUND", 'C', 40, 0},     {"TAX", 'N', 6, 2},
};

constexpr int items_field_offset(std::string_view name) {
  int offset = 1;
  for (const ItemsField& field : kItemsLayout) {
    if (std::string_view(field.name) == name) return offset;
    offset += field.length;
  }
  return -1;
}
