// Catalogue fixtures: "items.dbf" written by the independent dBASE writer,
// and requests for the catalogue commands.
#pragma once
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/items_layout.h"

struct Item {
  std::string database;
  std::string category;
  std::string catalogid;
  std::string name;
  int prices = 0;
  std::array<double, 5> price = {};
  std::string linedesc;
  std::string htmldesc;
  std::string image;
  std::string target;
  std::string sound;
  double tax = 0;
  bool deleted = false;
};

// Writes the items as a table at `path`, laid out as items_layout.h says (its
// fields are in the order of Item); `field_count` keeps only the first
// fields of the layout, for tables that lack the later ones.
void write_items_table(const std::string& path, const std::vector<Item>& items,
                       std::size_t field_count = std::size(kItemsLayout));

// A request body for database directory "db/": the header lines, the
// command, and its argument lines.
std::string catalogue_request(const std::string& command, const std::vector<std::string>& arguments);
