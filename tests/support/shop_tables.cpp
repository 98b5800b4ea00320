/*
 * Builds shop table files byte by byte. kLayouts picks the field list by file name, record_of
 * turns each ShopRow into one fixed-width record, and write_shop_table passes the records to
 * dbf_image_bytes and writes the file. For a larger counted_rows, it then extends the file with
 * zero bytes.
 */
#include "tests/support/shop_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/support/dbf_image.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::vector<DbfImageField> kPairFields = {{"ID", 'N', 6}, {"NAME", 'C', 20}, {"VALUE", 'C', 255}};

const std::map<std::string, std::vector<DbfImageField>> kLayouts = {
    {"user.dbf", {{"ID", 'N', 6}, {"USERID", 'C', 20}, {"PASSWORD", 'C', 20}, {"EMAIL", 'C', 60}, {"NAME", 'C', 60}}},
    {"uval.dbf", kPairFields},
    {"ord.dbf",
     {{"ID", 'N', 6}, {"UID", 'N', 6}, {"UNAME", 'C', 20}, {"INFO", 'C', 200}, {"SUM", 'N', 6, 2}, {"DATE", 'D', 6}}},
    {"oval.dbf", kPairFields},
    {"info.dbf", {{"ADMPWD", 'C', 32}}},
};

std::string record_of(const std::vector<DbfImageField>& fields, const ShopRow& row) {
  EXPECT_LE(row.values.size(), fields.size()) << "more values than fields";
  // A record opens with its flag, '*' for a deleted row and ' ' otherwise, then each field in
  // order. An N 6 field holding "42" becomes four spaces then "42", and a C field is padded on the
  // right. A value that is too long fails the test and is cut to fit its field.
  std::string record = row.deleted ? "*" : " ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string value = i < row.values.size() ? row.values[i] : "";
    const auto length = static_cast<std::size_t>(fields[i].length);
    EXPECT_LE(value.size(), length) << fields[i].name << ": " << value;
    value.resize(std::min(value.size(), length));
    const std::string padding(length - value.size(), ' ');
    record += fields[i].type == 'N' ? padding + value : value + padding;
  }
  return record;
}

}  // namespace

void write_shop_table(const std::string& path, const std::vector<ShopRow>& rows, std::optional<int> counted_rows) {
  const std::string file_name = std::filesystem::path(path).filename().string();
  auto layout = kLayouts.find(file_name);
  // ASSERT_NE leaves the function on failure, so no file is written for an unknown name.
  ASSERT_NE(layout, kLayouts.end()) << "not a table of the shop: " << file_name;
  DbfImage image{.fields = layout->second};
  for (const ShopRow& row : rows) image.records.push_back(record_of(layout->second, row));
  image.record_count = counted_rows;
  const std::string bytes = dbf_image_bytes(image);
  write_file(path, bytes);
  if (counted_rows && *counted_rows > static_cast<int>(rows.size())) {
    ASSERT_FALSE(image.records.empty()) << "a counted table needs at least one real row";
    // Example: a uval.dbf record is 1 + 6 + 20 + 255 = 282 bytes, so counted_rows 1000 with one
    // row adds 999 × 282 bytes after the written ones.
    const std::size_t record_length = image.records.front().size();
    std::filesystem::resize_file(
        path, bytes.size() + (static_cast<std::size_t>(*counted_rows) - rows.size()) * record_length);
  }
}
