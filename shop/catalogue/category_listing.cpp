/*
 * Builds the listing in one read of the catalogue. `read` records each item's category and formats
 * its block into that category's text while the held bytes stay under the limit, dropping those
 * texts when the printed columns widen. `print` formats the rest from peeked records and writes
 * each category once it and all before it are complete.
 */
#include "shop/catalogue/category_listing.h"

#include <algorithm>
#include <cstdio>

#include "dbf/records.h"
#include "dbf/scan.h"

namespace shop {

CategoryListing::CategoryListing(dbf::Table* table, std::string_view catalogue, std::size_t held_bytes_limit)
    : table_(table), held_bytes_limit_(held_bytes_limit) {
  for_each_in_catalogue(table, catalogue, [this](dbf::Table* item) { read(item); });
}

void CategoryListing::read(dbf::Table* item) {
  price_columns_.widen(item);
  // printed_columns_ starts at kNone, so the first item always creates format_; later items do so
  // only when widening changes the capped count.
  const int columns = std::min(price_columns_.count(), ItemBlockFormat::kPrintedPriceColumns);
  if (columns != printed_columns_) {
    printed_columns_ = columns;
    format_.emplace(table_, columns, false);
    let_go_of_formatted(dbf::record_number(item));
  }
  const Item covered{dbf::record_number(item), categories_.enter(item)};
  // Numbers come in first-seen order, so a new category is exactly one past the last.
  if (covered.category == blocks_.size()) blocks_.emplace_back();
  items_.push_back(covered);
  if (formatted_to_ != kNoEnd) return;
  // With a limit of 0 the first item stops formatting here, so print formats every block.
  if (held_bytes_ >= held_bytes_limit_) {
    formatted_to_ = covered.record;
    return;
  }
  format(dbf::record_bytes(item), covered, blocks_[covered.category].rest);
}

// The blocks formatted so far had fewer columns: print formats those of the
// records before `from_record` again (and, once formatting while reading has
// stopped, every block from there on).
void CategoryListing::let_go_of_formatted(int from_record) {
  for (Blocks& blocks : blocks_) blocks = Blocks();
  held_bytes_ = 0;
  formatted_from_ = from_record;
}

void CategoryListing::format(const char* record_bytes, const Item& item, BlockText& text) {
  Blocks& blocks = blocks_[item.category];
  // Once a category has a block that would end the run, its later items are left to
  // print_item_block.
  if (blocks.ending_record != kNone && blocks.ending_record < item.record) return;
  const std::size_t size = text.size();
  if (format_->append(record_bytes, text))
    held_bytes_ += text.size() - size;
  else
    blocks.ending_record = item.record;
}

void CategoryListing::print(Reply& reply) {
  std::size_t printed = 0;
  for (const Item& item : items_) {
    if (item.record < formatted_from_)
      format(dbf::peek_record(table_, item.record), item, blocks_[item.category].before);
    else if (item.record >= formatted_to_)
      format(dbf::peek_record(table_, item.record), item, blocks_[item.category].rest);
    // Writes each category whose last item is at or before this record, in number order. With Tea
    // on records 0 and 2 and Coffee on 1, Coffee waits at record 1 behind Tea, and both are
    // written at record 2.
    while (printed < categories_.size() && categories_.last_record(printed) <= item.record)
      print_category(printed++, reply);
  }
}

void CategoryListing::print_category(std::size_t category, Reply& reply) {
  Blocks& blocks = blocks_[category];
  reply.print("[%s]\n", categories_.name(category).c_str());
  blocks.before.write_out(reply);
  // Blocks formatted while reading that follow one that ends the run are
  // never printed.
  if (blocks.ending_record == kNone || blocks.ending_record >= formatted_from_) blocks.rest.write_out(reply);
  const int ending_record = blocks.ending_record;
  blocks = Blocks();
  if (ending_record == kNone) return;
  // Items from the failing one on go through print_item_block, which ends the run at the bad
  // field.
  for (const Item& item : items_) {
    if (item.category != category || item.record < ending_record) continue;
    dbf::go_to_record(table_, item.record);
    print_item_block(table_, price_columns_.count(), false, reply);
  }
}

}  // namespace shop
