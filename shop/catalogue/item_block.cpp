#include "shop/catalogue/item_block.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"

namespace shop {

namespace {

// Each price is printed "%10.2f", followed by its own separator.
struct PriceColumn {
  const char* field;
  std::string_view after;
};

constexpr PriceColumn kPriceColumns[ItemBlockFormat::kPrintedPriceColumns] = {
    {"price1", " "}, {"price2", " "}, {"price3", ""}, {"price4", "\n"}, {"price5", "\n"},
};

struct TextLine {
  const char* field;
  std::string_view label;  // printed before the text
};

constexpr TextLine kTextLineFields[ItemBlockFormat::kTextLines] = {
    {"linedesc", "LINE = "}, {"htmldesc", "DESC = "}, {"image", "IMAGE = "},
    {"target", "TARGET = "}, {"sound", "SOUND = "},
};

constexpr std::size_t kWriteBytes = 64 * 1024;
constexpr std::size_t kFirstPieceBytes = 8 * 1024;
// "%10.2f" of any double: at most 309 digits, a sign, the point and two
// decimals.
constexpr std::size_t kAmountChars = 313;

// Most pieces of a block are short: up to sixteen bytes are moved as two
// overlapping words, without a call.
char* put(char* out, std::string_view text) {
  const char* from = text.data();
  const std::size_t size = text.size();
  auto move_ends = [&](auto word) {
    std::memcpy(&word, from, sizeof word);
    std::memcpy(out, &word, sizeof word);
    std::memcpy(&word, from + size - sizeof word, sizeof word);
    std::memcpy(out + size - sizeof word, &word, sizeof word);
  };
  if (size > 16) {
    std::memcpy(out, from, size);
  } else if (size >= 8) {
    move_ends(std::uint64_t{});
  } else if (size >= 4) {
    move_ends(std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
  }
  return out + size;
}

char* put_line(char* out, std::string_view text) {
  out = put(out, text);
  *out = '\n';
  return out + 1;
}

// An amount as the field's text writes it: blanks, a sign, at most eleven
// digits (leading zeros aside), and at most two after a point. Its "%10.2f"
// is its own digits, since the double nearest to such a number lies far
// closer to it than half a cent.
struct PlainAmount {
  bool negative = false;
  bool zero = true;
  std::string_view whole;     // without leading zeros, empty for 0
  std::string_view fraction;  // zero to two digits
};

// The first byte from `at` on that is not a blank. Numbers stand at the end
// of their fields: the blanks in front are skipped a word at a time.
const char* past_blanks(const char* at, const char* end) {
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t not_blank = word ^ 0x2020202020202020;
    if (not_blank != 0) {
      const int blank_bits =
          std::endian::native == std::endian::little ? std::countr_zero(not_blank) : std::countl_zero(not_blank);
      return at + blank_bits / 8;
    }
  }
  while (at < end && *at == ' ') ++at;
  return at;
}

std::optional<PlainAmount> plain_amount(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  auto digits_from = [end](const char* from) {
    while (from < end && base::is_ascii_digit(*from)) ++from;
    return from;
  };
  at = past_blanks(at, end);
  PlainAmount amount;
  if (at < end && (*at == '-' || *at == '+')) amount.negative = *at++ == '-';
  const char* whole_end = digits_from(at);
  const char* fraction_start = whole_end;
  const char* fraction_end = whole_end;
  if (whole_end < end && *whole_end == '.') fraction_end = digits_from(fraction_start = whole_end + 1);
  if (fraction_end != end || (whole_end == at && fraction_end == fraction_start)) return std::nullopt;
  while (at < whole_end && *at == '0') ++at;
  amount.whole = {at, static_cast<std::size_t>(whole_end - at)};
  amount.fraction = {fraction_start, static_cast<std::size_t>(fraction_end - fraction_start)};
  if (amount.whole.size() > 11 || amount.fraction.size() > 2) return std::nullopt;
  amount.zero = amount.whole.empty() && amount.fraction.find_first_not_of('0') == std::string_view::npos;
  return amount;
}

char* put_amount(char* out, const PlainAmount& amount) {
  const std::size_t whole = std::max<std::size_t>(amount.whole.size(), 1);
  const std::size_t length = (amount.negative ? 1 : 0) + whole + 3;
  if (length < 10) out = std::fill_n(out, 10 - length, ' ');
  if (amount.negative) *out++ = '-';
  out = amount.whole.empty() ? put(out, "0") : put(out, amount.whole);
  *out++ = '.';
  out = put(out, amount.fraction);
  return std::fill_n(out, 2 - amount.fraction.size(), '0');
}

// An amount written: where it ends, nullptr where get_double would have ended the
// run instead; and whether it is above 0.
struct WrittenAmount {
  char* end;
  bool above_zero;
};

// The amount as dBASE stores one with two decimals ("-" or not, one to
// eleven digits with no leading zero unless there is only one, a point, two
// digits) is its own "%10.2f": its text, right-aligned in ten columns.
std::optional<WrittenAmount> put_as_stored(char* out, std::string_view text) {
  const char* end = text.data() + text.size();
  const char* start = past_blanks(text.data(), end);
  const std::size_t length = static_cast<std::size_t>(end - start);
  if (length < 4 || end[-3] != '.' || !base::is_ascii_digit(end[-2]) || !base::is_ascii_digit(end[-1]))
    return std::nullopt;
  const bool negative = *start == '-';
  const char* whole = start + (negative ? 1 : 0);
  const char* point = end - 3;
  if (whole == point || point - whole > 11 || (*whole == '0' && whole + 1 != point)) return std::nullopt;
  for (const char* digit = whole; digit < point; ++digit)
    if (!base::is_ascii_digit(*digit)) return std::nullopt;
  if (length < 10) out = std::fill_n(out, 10 - length, ' ');
  const bool zero = *whole == '0' && end[-2] == '0' && end[-1] == '0';
  return WrittenAmount{put(out, {start, length}), !negative && !zero};
}

// A record's bytes, with what is known of them: a record without a zero byte
// (the common case) has its texts read without looking for one field by
// field.
class RecordBytes {
 public:
  RecordBytes(const char* record, std::size_t length)
      : record_(record), zero_free_(std::memchr(record, '\0', length) == nullptr) {}

  std::string_view text(const dbf::Field& field) const {
    return zero_free_ ? dbf::string_in_zero_free(record_, field) : dbf::string_in(record_, field);
  }

  // Writes "%10.2f" of the number field at `out`: from its plain text when
  // it has one, else the value get_double reads.
  WrittenAmount put_amount(char* out, const dbf::Field& field) const {
    const std::string_view field_text = text(field);
    if (std::optional<WrittenAmount> as_stored = put_as_stored(out, field_text)) return *as_stored;
    if (std::optional<PlainAmount> plain = plain_amount(field_text))
      return {shop::put_amount(out, *plain), !plain->negative && !plain->zero};
    if (std::optional<double> value = dbf::number_in(record_, field))
      return {out + std::snprintf(out, kAmountChars + 1, "%10.2f", *value), *value > 0};
    return {nullptr, false};
  }

 private:
  const char* record_;
  bool zero_free_;
};

}  // namespace

char* BlockText::room(std::size_t size) {
  if (pieces_.empty() || pieces_.back().capacity - pieces_.back().size < size) {
    const std::size_t capacity = std::max({kFirstPieceBytes, size, pieces_.empty() ? 0 : 2 * pieces_.back().capacity});
    pieces_.push_back({std::unique_ptr<char[]>(new char[capacity]), capacity, 0});
  }
  return pieces_.back().bytes.get() + pieces_.back().size;
}

void BlockText::extend_to(char* end) {
  Piece& last = pieces_.back();
  const std::size_t size = static_cast<std::size_t>(end - last.bytes.get());
  size_ += size - last.size;
  last.size = size;
}

void BlockText::write_out(Reply& reply) {
  for (const Piece& piece : pieces_)
    if (piece.size > 0) reply.write(std::string_view(piece.bytes.get(), piece.size));
  // The largest piece is kept, empty, for what comes next.
  if (pieces_.size() > 1) pieces_.erase(pieces_.begin(), pieces_.end() - 1);
  if (!pieces_.empty()) pieces_.back().size = 0;
  size_ = 0;
}

ItemBlockFormat::ItemBlockFormat(const dbf::Table* table, int price_columns, bool with_category)
    : price_columns_(std::min(price_columns, kPrintedPriceColumns)),
      record_length_(static_cast<std::size_t>(dbf::record_length(table))),
      // The texts, the labels, and six amounts with their separators.
      block_bound_(record_length_ + 6 * (kAmountChars + 2) + 128) {
  catalogid_ = field_of(table, "catalogid", 'C');
  name_ = field_of(table, "name", 'C');
  for (int column = 0; column < price_columns_; ++column)
    prices_[column] = field_of(table, kPriceColumns[column].field, 'N');
  if (with_category) category_ = field_of(table, "category", 'C');
  for (int line = 0; line < kTextLines; ++line) lines_[line] = field_of(table, kTextLineFields[line].field, 'C');
  tax_ = field_of(table, "tax", 'N');
}

const dbf::Field* ItemBlockFormat::field_of(const dbf::Table* table, const char* name, char type) {
  const dbf::Field* field = dbf::find_field(table, name);
  if (field == nullptr || field->type != type) usable_ = false;
  return field;
}

bool ItemBlockFormat::append(const char* record_bytes, BlockText& text) const {
  if (!usable_) return false;
  const RecordBytes record(record_bytes, record_length_);
  char* out = text.room(block_bound_);
  out = put_line(out, record.text(*catalogid_));
  out = put_line(out, record.text(*name_));
  for (int column = 0; column < price_columns_; ++column) {
    const WrittenAmount price = record.put_amount(out, *prices_[column]);
    if (price.end == nullptr) return false;
    out = put(price.end, kPriceColumns[column].after);
  }
  *out++ = '\n';
  if (category_ != nullptr) out = put_line(put(out, "CATEGORY = "), record.text(*category_));
  for (int line = 0; line < kTextLines; ++line) {
    const std::string_view line_text = record.text(*lines_[line]);
    if (!line_text.empty()) out = put_line(put(out, kTextLineFields[line].label), line_text);
  }
  // Written, and taken back unless it is above 0.
  const WrittenAmount tax = record.put_amount(put(out, "TAX = "), *tax_);
  if (tax.end == nullptr) return false;
  if (tax.above_zero) out = put_line(tax.end, "");
  *out++ = '\n';
  text.extend_to(out);
  return true;
}

void print_item_blocks(dbf::Table* table, const std::vector<int>& records, int price_columns, bool with_category,
                       Reply& reply) {
  const ItemBlockFormat format(table, price_columns, with_category);
  BlockText blocks;
  for (int record : records) {
    if (!format.append(dbf::peek_record(table, record), blocks)) {
      blocks.write_out(reply);
      dbf::go_to_record(table, record);
      print_item_block(table, price_columns, with_category, reply);
    }
    if (blocks.size() >= kWriteBytes) blocks.write_out(reply);
  }
  blocks.write_out(reply);
}

void print_item_block(dbf::Table* table, int price_columns, bool with_category, Reply& reply) {
  reply.print("%s\n", dbf::get_string(table, "catalogid").c_str());
  reply.print("%s\n", dbf::get_string(table, "name").c_str());
  for (int column = 0; column < price_columns && column < ItemBlockFormat::kPrintedPriceColumns; ++column)
    reply.print("%10.2f%.*s", dbf::get_double(table, kPriceColumns[column].field),
                static_cast<int>(kPriceColumns[column].after.size()), kPriceColumns[column].after.data());
  reply.write("\n");
  if (with_category) reply.print("CATEGORY = %s\n", dbf::get_string(table, "category").c_str());
  for (const TextLine& line : kTextLineFields) {
    std::string text = dbf::get_string(table, line.field);
    if (!text.empty()) reply.print("%.*s%s\n", static_cast<int>(line.label.size()), line.label.data(), text.c_str());
  }
  double tax = dbf::get_double(table, "tax");
  if (tax > 0) reply.print("TAX = %10.2f\n", tax);
  reply.write("\n");
}

}  // namespace shop
