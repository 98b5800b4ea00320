/*
 * Reads and writes the fields of a table's current record by name. get_raw checks that the table
 * is open, has a record and has the field, then copies the field's bytes up to any zero byte into
 * table->scratch; the typed getters check the field type and parse that copy with scan_number. All
 * writers go through PF, which writes text at the end of the field; iPF and bPF first build their
 * text in table->scratch. A failed check ends the run.
 */
#include "shop/dbf/fields.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "shop/front/fatal.h"

namespace {

// The blanks of the C locale: space, tab, line feed, vertical tab, form feed and carriage return.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text of a C string: up to its first zero byte.
std::string_view up_to_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

// The number at the start of `text` after blanks: an optional sign, digits,
// and for decimals a point with digits and an exponent. A text of blanks is
// the number 0. It must be followed by the end of the text or a blank.
struct ScannedNumber {
  bool ok = false;
  bool negative = false;
  std::string_view digits;  // without the sign; empty for a blank text
};

ScannedNumber scan_number(std::string_view text, bool decimals) {
  ScannedNumber scanned;
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  // A text of only blanks is ok with empty digits, which the getters read as 0.
  if (i == text.size()) {
    scanned.ok = true;
    return scanned;
  }
  if (text[i] == '+' || text[i] == '-') scanned.negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t mantissa_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) ++mantissa_digits;
  if (decimals && i < text.size() && text[i] == '.')
    for (++i; i < text.size() && is_digit(text[i]); ++i) ++mantissa_digits;
  if (mantissa_digits == 0) return scanned;
  // An exponent is taken only when at least one digit follows the e and its sign; otherwise i
  // stays on the e and the trailing check fails, so "1e" and "1e+" are refused.
  if (decimals && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  scanned.digits = text.substr(start, i - start);
  // Only a space may follow the number: " -12.5e3 " gives negative with digits "12.5e3", while
  // "12x" or a tab after the digits fails.
  scanned.ok = i == text.size() || text[i] == ' ';
  return scanned;
}

const DbfField& get_raw(DbfTable* table, std::string_view field_name) {
  require_open(table, "GF");
  check(!table->record.empty(), "No DBF current record");
  const DbfField* field = find_field(table, field_name);
  checkf(field != nullptr, "Field '%.*s' not found in %s", static_cast<int>(field_name.size()), field_name.data(),
         table->name.c_str());
  std::string_view bytes(table->record.data() + field->offset, static_cast<std::size_t>(field->length));
  // A field with no zero byte is taken at its full length.
  table->scratch.assign(up_to_zero(bytes));
  return *field;
}

const DbfField& field_to_put(DbfTable* table, std::string_view field_name) {
  require_open(table, "PF");
  const DbfField* field = find_field(table, field_name);
  checkf(field != nullptr, "Field '%.*s' not present in '%s.dbf'", static_cast<int>(field_name.size()),
         field_name.data(), table->name.c_str());
  return *field;
}

bool is_integer_field(const DbfField& field) { return field.type == 'N' && field.decimals == 0; }

// Ends the run with `format` ("%.*s" for the field name) unless `ok`.
void check_field(bool ok, const char* format, std::string_view field_name) {
  if (!ok) checkf(false, format, static_cast<int>(field_name.size()), field_name.data());
}

}  // namespace

std::string GF(DbfTable* table, std::string_view field_name) {
  get_raw(table, field_name);
  return table->scratch;
}

int iGF(DbfTable* table, std::string_view field_name) {
  const DbfField& field = get_raw(table, field_name);
  check_field(is_integer_field(field), "iGF: field %.*s not of integer type", field_name);
  ScannedNumber number = scan_number(table->scratch, false);
  long long value = 0;
  if (number.ok && !number.digits.empty()) {
    // from_chars sees the digits without the sign; the range check after negation lets
    // "-2147483648" through as INT_MIN, while a value beyond long long comes back as a from_chars
    // error.
    auto [end, error] = std::from_chars(number.digits.data(), number.digits.data() + number.digits.size(), value);
    if (number.negative) value = -value;
    number.ok = error == std::errc() && value >= INT_MIN && value <= INT_MAX;
  }
  check_field(number.ok, "iGF: bad integer in field %.*s", field_name);
  return static_cast<int>(value);
}

double xGF(DbfTable* table, std::string_view field_name) {
  const DbfField& field = get_raw(table, field_name);
  check_field(field.type == 'N', "xGF: field %.*s not of numeric type", field_name);
  // Scanned with decimals even for an N field that has none, so integer fields can be read here
  // too.
  ScannedNumber number = scan_number(table->scratch, true);
  double value = 0.0;
  if (number.ok && !number.digits.empty()) {
    auto [end, error] = std::from_chars(number.digits.data(), number.digits.data() + number.digits.size(), value);
    if (number.negative) value = -value;
    number.ok = error == std::errc();
  }
  check_field(number.ok, "xGF: bad numeric in field %.*s", field_name);
  return value;
}

std::string sGF(DbfTable* table, std::string_view field_name) {
  const DbfField& field = get_raw(table, field_name);
  check_field(field.type == 'C', "sGF: field %.*s not of string type", field_name);
  std::string_view text = table->scratch;
  // Trailing spaces are cut; for an all-space field find_last_not_of gives npos, and npos + 1
  // wraps to 0, which gives an empty string.
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

void PF(DbfTable* table, std::string_view field_name, std::string_view text) {
  require_open(table, "PF");
  check(!table->record.empty(), "No DBF current record");
  const DbfField& field = field_to_put(table, field_name);
  text = up_to_zero(text);
  check_field(text.size() <= static_cast<std::size_t>(field.length), "Too long string to PUT into %.*s", field_name);
  // The text is aligned right: only the last text.size() bytes of the field are written and any
  // bytes before them keep their old contents, so "42" in a five-byte field fills its bytes 3 and
  // 4.
  text.copy(table->record.data() + field.offset + field.length - text.size(), text.size());
}

void iPF(DbfTable* table, std::string_view field_name, int value) {
  const DbfField& field = field_to_put(table, field_name);
  check_field(is_integer_field(field), "iPF: field %.*s not of integer type", field_name);
  // The text is staged in scratch, which PF only reads; -7 becomes "-7" in the field's last two
  // bytes.
  table->scratch = std::to_string(value);
  PF(table, field_name, table->scratch);
}

void bPF(DbfTable* table, std::string_view field_name, std::string_view text) {
  const DbfField& field = field_to_put(table, field_name);
  check_field(field.type == 'C', "bPF: field %.*s not of string type", field_name);
  text = up_to_zero(text);
  // Cut to the field length and padded with spaces, so PF writes every byte: "ab" in a six-byte
  // field becomes "ab    ".
  table->scratch.assign(text.substr(0, static_cast<std::size_t>(field.length)));
  table->scratch.resize(static_cast<std::size_t>(field.length), ' ');
  PF(table, field_name, table->scratch);
}
