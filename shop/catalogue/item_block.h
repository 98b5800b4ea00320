// The item block: the text that describes one item of the catalogue, printed
// from the table's current record to standard output.
//
//   catalogid
//   name
//   prices: price1 "%10.2f " if price_columns > 0, price2 "%10.2f " if > 1,
//           price3 "%10.2f" if > 2, price4 "%10.2f\n" if > 3, price5
//           "%10.2f\n" if > 4, then a line end in every case (so an empty
//           line for 0 columns; columns beyond 5 are not printed)
//   CATEGORY = category          with `with_category` only
//   LINE = linedesc, DESC = htmldesc, IMAGE = image, TARGET = target,
//   SOUND = sound                each only when not empty
//   TAX = "%10.2f"               only when tax is above 0
//   an empty line
//
// Fields are read as they are printed, so a missing or malformed field ends
// the run after the part of the block that came before it. Price fields
// beyond the columns printed are never read.
//
// `print_item_blocks` prints the blocks of kept records (items_table.h) in
// their order, the same bytes as `print_item_block` on each in turn: a
// listing's fields are looked up once, its blocks are formatted into one
// buffer (numbers in place) that reaches standard output in large writes, and
// a record whose block would end the run is printed by `print_item_block`,
// after everything before it, so that the run ends at the same byte.
#pragma once
#include <string>
#include <vector>

#include "shop/dbf/table.h"

void print_item_block(DbfTable* table, int price_columns, bool with_category);
void print_item_blocks(DbfTable* table, const std::vector<std::string>& records, int price_columns,
                       bool with_category);
