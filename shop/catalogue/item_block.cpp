#include "shop/catalogue/item_block.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "shop/catalogue/items_table.h"
#include "shop/common/ascii.h"
#include "shop/dbf/fields.h"

namespace {

// Each price is printed "%10.2f", followed by its own separator.
struct PriceColumn {
  const char* field;
  const char* after;
};

constexpr PriceColumn kPriceColumns[] = {
    {"price1", " "}, {"price2", " "}, {"price3", ""}, {"price4", "\n"}, {"price5", "\n"},
};

struct TextLine {
  const char* label;
  const char* field;
};

constexpr TextLine kTextLines[] = {
    {"LINE", "linedesc"}, {"DESC", "htmldesc"}, {"IMAGE", "image"}, {"TARGET", "target"}, {"SOUND", "sound"},
};

constexpr int kPriceColumnCount = 5;
constexpr std::size_t kWriteBytes = 64 * 1024;

// Appends "%10.2f" of `value`.
void append_amount(std::string& out, double value) {
  char digits[350];  // room for the longest: 309 digits, a sign, the point and two decimals
  const int length = std::snprintf(digits, sizeof digits, "%10.2f", value);
  out.append(digits, static_cast<std::size_t>(length));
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

std::optional<PlainAmount> plain_amount(std::string_view text) {
  auto digits_at = [&text](std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_ascii_digit(text[end])) ++end;
    return end;
  };
  PlainAmount amount;
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  if (text[at] == '-' || text[at] == '+') amount.negative = text[at++] == '-';
  std::size_t whole_end = digits_at(at);
  std::size_t fraction_end = whole_end;
  if (whole_end < text.size() && text[whole_end] == '.') fraction_end = digits_at(whole_end + 1);
  const bool has_digits = whole_end > at || fraction_end > whole_end + 1;
  if (!has_digits || fraction_end != text.size()) return std::nullopt;
  while (at < whole_end && text[at] == '0') ++at;
  amount.whole = text.substr(at, whole_end - at);
  amount.fraction = fraction_end > whole_end ? text.substr(whole_end + 1, fraction_end - whole_end - 1) : "";
  if (amount.whole.size() > 11 || amount.fraction.size() > 2) return std::nullopt;
  amount.zero = amount.whole.empty() && amount.fraction.find_first_not_of('0') == std::string_view::npos;
  return amount;
}

void append_amount(std::string& out, const PlainAmount& amount) {
  const std::size_t whole = std::max<std::size_t>(amount.whole.size(), 1);
  const std::size_t length = (amount.negative ? 1 : 0) + whole + 3;
  if (length < 10) out.append(10 - length, ' ');
  if (amount.negative) out += '-';
  if (amount.whole.empty()) out += '0';
  out.append(amount.whole).append(".").append(amount.fraction).append(2 - amount.fraction.size(), '0');
}

// A number field's amount as the block prints it: its plain text when it has
// one, else the value xGF reads.
struct Amount {
  std::optional<PlainAmount> plain;
  double value = 0;
};

// Nothing where xGF would end the run.
std::optional<Amount> amount_in(const DbfTable* table, const DbfField& field) {
  if (std::optional<PlainAmount> plain = plain_amount(text_in(table, field))) return Amount{plain, 0};
  if (std::optional<double> value = number_in(table, field)) return Amount{std::nullopt, *value};
  return std::nullopt;
}

void append_amount(std::string& out, const Amount& amount) {
  if (amount.plain) {
    append_amount(out, *amount.plain);
  } else {
    append_amount(out, amount.value);
  }
}

bool above_zero(const Amount& amount) {
  return amount.plain ? !amount.plain->negative && !amount.plain->zero : amount.value > 0;
}

void append_line(std::string& out, std::string_view text) {
  out.append(text);
  out += '\n';
}

// The block's fields of one listing, looked up once. `usable` is false when
// one of them is missing or of another type than the block reads it as: every
// record then goes to print_item_block, which ends the run where it should.
class BlockFormat {
 public:
  BlockFormat(const DbfTable* table, int price_columns, bool with_category)
      : price_columns_(std::min(price_columns, kPriceColumnCount)) {
    catalogid_ = text_field(table, "catalogid");
    name_ = text_field(table, "name");
    for (int column = 0; column < price_columns_; ++column)
      prices_[column] = number_field(table, kPriceColumns[column].field);
    if (with_category) category_ = text_field(table, "category");
    for (std::size_t line = 0; line < std::size(kTextLines); ++line)
      lines_[line] = text_field(table, kTextLines[line].field);
    tax_ = number_field(table, "tax");
  }

  // Appends the current record's block, or answers false when reading one of
  // its fields would end the run (nothing is appended then).
  bool append(const DbfTable* table, std::string& out) const {
    if (!usable_) return false;
    std::optional<Amount> prices[kPriceColumnCount];
    for (int column = 0; column < price_columns_; ++column)
      if (!(prices[column] = amount_in(table, *prices_[column]))) return false;
    const std::optional<Amount> tax = amount_in(table, *tax_);
    if (!tax) return false;
    append_line(out, text_in(table, *catalogid_));
    append_line(out, text_in(table, *name_));
    for (int column = 0; column < price_columns_; ++column) {
      append_amount(out, *prices[column]);
      out.append(kPriceColumns[column].after);
    }
    out += '\n';
    if (category_ != nullptr) append_line(out.append("CATEGORY = "), text_in(table, *category_));
    for (std::size_t line = 0; line < std::size(kTextLines); ++line) {
      std::string_view text = text_in(table, *lines_[line]);
      if (!text.empty()) append_line(out.append(kTextLines[line].label).append(" = "), text);
    }
    if (above_zero(*tax)) {
      out.append("TAX = ");
      append_amount(out, *tax);
      out += '\n';
    }
    out += '\n';
    return true;
  }

 private:
  const DbfField* field_of(const DbfTable* table, const char* name, char type) {
    const DbfField* field = find_field(table, name);
    if (field == nullptr || field->type != type) usable_ = false;
    return field;
  }
  const DbfField* text_field(const DbfTable* table, const char* name) { return field_of(table, name, 'C'); }
  const DbfField* number_field(const DbfTable* table, const char* name) { return field_of(table, name, 'N'); }

  bool usable_ = true;
  int price_columns_;
  const DbfField* catalogid_;
  const DbfField* name_;
  const DbfField* prices_[kPriceColumnCount] = {};
  const DbfField* category_ = nullptr;
  const DbfField* lines_[std::size(kTextLines)] = {};
  const DbfField* tax_;
};

void write_out(std::string& out) {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

}  // namespace

void print_item_blocks(DbfTable* table, const std::vector<std::string>& records, int price_columns,
                       bool with_category) {
  const BlockFormat format(table, price_columns, with_category);
  std::string out;
  out.reserve(2 * kWriteBytes);
  for (const std::string& record : records) {
    use_record(table, record);
    if (!format.append(table, out)) {
      write_out(out);
      print_item_block(table, price_columns, with_category);
    }
    if (out.size() >= kWriteBytes) write_out(out);
  }
  write_out(out);
}

void print_item_block(DbfTable* table, int price_columns, bool with_category) {
  std::printf("%s\n", sGF(table, "catalogid").c_str());
  std::printf("%s\n", sGF(table, "name").c_str());
  for (int column = 0; column < price_columns && column < 5; ++column)
    std::printf("%10.2f%s", xGF(table, kPriceColumns[column].field), kPriceColumns[column].after);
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
