// The shop's own tables laid out by hand, for tests that need rows that no
// sequence of requests leaves: rows of several owners interleaved, repeated
// names, deleted rows, or a table that already counts a million rows.
//
// A row gives its column texts in field order (the layout of user.dbf,
// uval.dbf, ord.dbf, oval.dbf and info.dbf as the shop writes them): numbers
// right-aligned, texts left-aligned, each padded to its column and failing the
// test when it does not fit. Columns left out of a row stay blank.
//
// `write_shop_table` writes the header, the fields and the rows. With
// `counted_rows` above the number of rows the header counts that many and the
// file is extended to their length without writing them: the extension is a
// hole of zero bytes that costs no disk, so a test can reach the table's end
// cheaply as long as the program does not read the rows in the hole.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ShopRow {
  std::vector<std::string> values;
  bool deleted = false;
};

void write_shop_table(const std::string& path, const std::vector<ShopRow>& rows,
                      std::optional<int> counted_rows = std::nullopt);
