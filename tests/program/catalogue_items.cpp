/*
 * Builds catalogue fixtures: write_items_table turns Items into one JSON description (a ';'-joined
 * field list taken from kItemsLayout, one value array per item, and the indexes of deleted items)
 * and hands it to the independent dBASE writer. field_spec, number and values_json each render one
 * piece of that JSON. catalogue_request wraps a command and its argument lines into a shop request
 * body for database directory db/.
 */
#include "tests/program/catalogue_items.h"

#include <cstdio>

#include "tests/support/independent_dbf.h"
#include "tests/support/shop_runner.h"

namespace {

// A field as the independent writer takes it: "NAME C(40)", "TAX N(6,2)".
std::string field_spec(const ItemsField& field) {
  std::string size = std::to_string(field.length);
  // Only N fields carry a decimal count; other types get their length alone.
  if (field.type == 'N') size += "," + std::to_string(field.decimals);
  return std::string(field.name) + " " + field.type + "(" + size + ")";
}

std::string number(double value) {
  char text[32];
  // Every amount is written with two decimals, e.g. 12.5 becomes "12.50".
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string values_json(const Item& item, std::size_t field_count) {
  std::vector<std::string> values = {json_text(item.database), json_text(item.category), json_text(item.catalogid),
                                     json_text(item.name), std::to_string(item.prices)};
  // All five price slots are written, unused ones as 0.00.
  for (double price : item.price) values.push_back(number(price));
  for (const std::string* text : {&item.linedesc, &item.htmldesc, &item.image, &item.target, &item.sound})
    values.push_back(json_text(*text));
  values.push_back(number(item.tax));
  // Drops the values of fields left out, e.g. field_count 15 drops tax.
  values.resize(field_count);
  std::string json = "[";
  for (std::size_t i = 0; i < values.size(); ++i) json += (i ? ", " : "") + values[i];
  return json + "]";
}

}  // namespace

void write_items_table(const std::string& path, const std::vector<Item>& items, std::size_t field_count) {
  std::string fields;
  for (std::size_t i = 0; i < field_count; ++i) fields += (i ? "; " : "") + field_spec(kItemsLayout[i]);
  std::string records;
  std::string deleted;
  for (std::size_t i = 0; i < items.size(); ++i) {
    records += (i ? ", " : "") + values_json(items[i], field_count);
    // Deleted items are listed by their zero-based record index.
    if (items[i].deleted) deleted += (deleted.empty() ? "" : ", ") + std::to_string(i);
  }
  write_independent_dbf(
      path, "{\"fields\": " + json_text(fields) + ", \"records\": [" + records + "], \"deleted\": [" + deleted + "]}");
}

std::string catalogue_request(const std::string& command, const std::vector<std::string>& arguments) {
  std::vector<std::string> lines = {"x", "y", "db/", command};
  lines.insert(lines.end(), arguments.begin(), arguments.end());
  return request_body(lines);
}
