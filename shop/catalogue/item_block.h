// The item block: the text that describes one item of the catalogue, written
// from the table's current record to a reply.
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
// `ItemBlockFormat` formats the blocks of one listing from records' bytes
// (peek_record, dbf/scan.h) with the fields looked up once and numbers formatted
// in place; it appends a block to a `BlockText` only when none of its fields
// would end the run. `print_item_blocks` writes the blocks of the given
// records (numbers, ascending) to the reply in large pieces, the same
// bytes as `print_item_block` on each in turn: a record whose block would end
// the run is written by `print_item_block`, after everything before it, so
// that the run ends at the same byte.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "dbf/table.h"
#include "shop/front/reply.h"

namespace shop {

// Text grown by appends, held in pieces that double in size: growing never
// moves what is already written, and nothing is cleared before it is written.
class BlockText {
 public:
  // Room for `size` more bytes at the end; `extend_to` then marks where the
  // written bytes end.
  char* room(std::size_t size);
  void extend_to(char* end);
  std::size_t size() const { return size_; }
  // Writes the text to `reply` and empties it, keeping its largest piece.
  void write_out(Reply& reply);

 private:
  struct Piece {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity;
    std::size_t size;
  };
  std::vector<Piece> pieces_;
  std::size_t size_ = 0;
};

class ItemBlockFormat {
 public:
  static constexpr int kPrintedPriceColumns = 5;
  static constexpr int kTextLines = 5;  // LINE, DESC, IMAGE, TARGET, SOUND

  ItemBlockFormat(const dbf::Table* table, int price_columns, bool with_category);
  // False, with nothing appended, when reading one of the fields would end
  // the run.
  bool append(const char* record, BlockText& text) const;

 private:
  const dbf::Field* field_of(const dbf::Table* table, const char* name, char type);

  bool usable_ = true;  // every field there, and of the type it is read as
  int price_columns_;
  std::size_t record_length_;
  std::size_t block_bound_;
  const dbf::Field* catalogid_;
  const dbf::Field* name_;
  const dbf::Field* prices_[kPrintedPriceColumns] = {};
  const dbf::Field* category_ = nullptr;
  const dbf::Field* lines_[kTextLines] = {};
  const dbf::Field* tax_;
};

void print_item_block(dbf::Table* table, int price_columns, bool with_category, Reply& reply);
void print_item_blocks(dbf::Table* table, const std::vector<int>& records, int price_columns, bool with_category,
                       Reply& reply);

}  // namespace shop
