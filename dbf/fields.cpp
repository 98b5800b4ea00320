#include "dbf/fields.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/fatal.h"
#include "dbf/records.h"

namespace dbf {
namespace {

// The text of a C string: up to its first zero byte.
std::string_view up_to_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

// A number field's text holds nothing but blanks around its number.
bool ends_the_number(std::string_view text, std::size_t at) { return at == text.size() || text[at] == ' '; }

bool is_blank(std::string_view text) {
  for (char c : text)
    if (!is_ascii_space(c)) return false;
  return true;
}

// The field's text in the record buffer, up to a zero byte; `field` is set.
std::string_view field_text(Table* table, std::string_view field_name, const Field*& field) {
  require_open(table, "GF");
  check(!table->record.empty(), "No DBF current record");
  field = find_field(table, field_name);
  if (field == nullptr)
    checkf(false, "Field '%.*s' not found in %s", static_cast<int>(field_name.size()), field_name.data(),
           table->name.c_str());
  std::string_view bytes(table->record.data() + field->offset, static_cast<std::size_t>(field->length));
  return up_to_zero(bytes);
}

const Field& get_raw(Table* table, std::string_view field_name) {
  const Field* field = nullptr;
  std::string_view text = field_text(table, field_name, field);
  table->scratch.assign(text);
  return *field;
}

// Wide columns are mostly blanks: they are passed over sixteen at a time, and
// the last eight bytes before the text's end are judged as one word.
std::string_view without_trailing_blanks(std::string_view text) {
  const char* bytes = text.data();
  std::size_t end = text.size();
  while (end >= 16 && std::memcmp(bytes + end - 16, "                ", 16) == 0) end -= 16;
  if (end >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + end - 8, 8);
    const std::uint64_t not_blank = word ^ 0x2020202020202020;
    if (not_blank != 0) {
      // Blank bytes are zero bytes of `not_blank`; the last in memory are
      // its high ones on a little-endian machine.
      const int blank_bits = std::endian::native == std::endian::little ? std::countl_zero(not_blank)
                                                                        : std::countr_zero(not_blank);
      return text.substr(0, end - static_cast<std::size_t>(blank_bits / 8));
    }
    end -= 8;
  }
  while (end > 0 && bytes[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// Reads the plain form of a number field: blanks, an optional sign, one to
// nine digits, then the end or a blank. Anything else is left to get_int.
std::optional<int> plain_integer(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  const std::size_t digits_start = at;
  int value = 0;
  while (at < text.size() && at - digits_start < 9 && is_ascii_digit(text[at])) value = value * 10 + (text[at++] - '0');
  if (at == digits_start || !ends_the_number(text, at)) return std::nullopt;
  return negative ? -value : value;
}

// The value of a number field's text as get_double reads it: blank is 0; nothing
// when the text is not a number in range with only blanks after it.
std::optional<double> decimal_of(std::string_view text) {
  if (is_blank(text)) return 0.0;
  DecimalNumber number = read_decimal(text);
  if (number.length == 0 || number.range != DecimalRange::kInRange || !ends_the_number(text, number.length))
    return std::nullopt;
  return number.value;
}

const Field& field_to_put(Table* table, std::string_view field_name) {
  require_open(table, "PF");
  const Field* field = find_field(table, field_name);
  checkf(field != nullptr, "Field '%.*s' not present in '%s.dbf'", static_cast<int>(field_name.size()),
         field_name.data(), table->name.c_str());
  return *field;
}

bool is_integer_field(const Field& field) { return field.type == 'N' && field.decimals == 0; }

// Ends the run with `format` ("%.*s" for the field name) unless `ok`.
void check_field(bool ok, const char* format, std::string_view field_name) {
  if (!ok) checkf(false, format, static_cast<int>(field_name.size()), field_name.data());
}

}  // namespace

std::string get_text(Table* table, std::string_view field_name) {
  get_raw(table, field_name);
  return table->scratch;
}

int get_int(Table* table, std::string_view field_name) {
  const Field& field = get_raw(table, field_name);
  check_field(is_integer_field(field), "iGF: field %.*s not of integer type", field_name);
  if (is_blank(table->scratch)) return 0;
  IntegerNumber number = read_integer(table->scratch, INT_MIN, INT_MAX);
  check_field(number.length > 0 && number.range == IntegerRange::kInRange && ends_the_number(table->scratch, number.length),
              "iGF: bad integer in field %.*s", field_name);
  return static_cast<int>(number.value);
}

double get_double(Table* table, std::string_view field_name) {
  const Field& field = get_raw(table, field_name);
  check_field(field.type == 'N', "xGF: field %.*s not of numeric type", field_name);
  std::optional<double> number = decimal_of(table->scratch);
  check_field(number.has_value(), "xGF: bad numeric in field %.*s", field_name);
  return *number;
}

std::string get_string(Table* table, std::string_view field_name) {
  const Field& field = get_raw(table, field_name);
  check_field(field.type == 'C', "sGF: field %.*s not of string type", field_name);
  return std::string(without_trailing_blanks(table->scratch));
}

std::string_view get_string_view(Table* table, std::string_view field_name) {
  const Field* field = nullptr;
  std::string_view stored = field_text(table, field_name, field);
  check_field(field->type == 'C', "sGF: field %.*s not of string type", field_name);
  return without_trailing_blanks(stored);
}

bool string_equals(Table* table, std::string_view field_name, std::string_view text) {
  const Field* field = nullptr;
  std::string_view stored = field_text(table, field_name, field);
  check_field(field->type == 'C', "sGF: field %.*s not of string type", field_name);
  return without_trailing_blanks(stored) == text;
}

bool int_equals(Table* table, std::string_view field_name, int value) {
  const Field* field = nullptr;
  std::string_view stored = field_text(table, field_name, field);
  check_field(is_integer_field(*field), "iGF: field %.*s not of integer type", field_name);
  std::optional<int> plain = plain_integer(stored);
  return plain ? *plain == value : get_int(table, field_name) == value;
}

namespace {

// The field's bytes in a record as it lies in the read-ahead window; the
// field was looked up once the scan's first record had been tested.
std::string_view bytes_in(const char* record, const Field& field) {
  return {record + field.offset, static_cast<std::size_t>(field.length)};
}

}  // namespace

std::string_view string_in(const char* record, const Field& field) {
  // Trimmed first: the blanks cut off hold no zero byte, so a zero byte that
  // ends the text lies in what is left, and is rare.
  std::string_view text = without_trailing_blanks(bytes_in(record, field));
  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero == nullptr) return text;
  return without_trailing_blanks(text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())));
}

std::string_view string_in_zero_free(const char* record, const Field& field) {
  return without_trailing_blanks(bytes_in(record, field));
}

std::optional<double> number_in(const char* record, const Field& field) {
  return decimal_of(up_to_zero(bytes_in(record, field)));
}

std::optional<int> plain_integer_in(const char* record, const Field& field) {
  // Read whole: where the plain form is found, a zero byte can only follow
  // it past a blank, and the text up to the zero byte reads the same.
  return plain_integer(bytes_in(record, field));
}

namespace {

// The test of locate_record_where for a field that may hold what `may_hold` looks
// for in its bytes; the field is looked up at the first records offered,
// which come after `accept` has tested the current one (and ended the run if
// the field is missing).
template <typename FieldTest>
BytesTest first_where(const Table* table, std::string_view field_name, FieldTest may_hold) {
  return [table, field_name, may_hold, field = static_cast<const Field*>(nullptr)](
             const char* records, std::size_t count, std::size_t length) mutable {
    if (field == nullptr) field = find_field(table, field_name);
    for (std::size_t i = 0; i < count; ++i)
      if (may_hold(bytes_in(records + i * length, *field))) return i;
    return count;
  };
}

}  // namespace

FieldSearch string_search(const Table* table, std::string_view field_name, std::string_view text) {
  // A field that equals the text begins with it.
  auto begins_with_text = [text](std::string_view bytes) {
    return text.size() <= bytes.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  };
  // string_equals on the first record tested, with its checks; the field it
  // found is then read where it lies.
  auto equals_text = [field_name, text, field = static_cast<const Field*>(nullptr)](Table* t) mutable {
    if (field != nullptr) return string_in(t->record.data(), *field) == text;
    const bool equal = string_equals(t, field_name, text);
    field = find_field(t, field_name);
    return equal;
  };
  return {first_where(table, field_name, begins_with_text), equals_text};
}

int locate_string(Table* table, std::string_view field_name, std::string_view text) {
  const FieldSearch search = string_search(table, field_name, text);
  return locate_record_where(table, search.first_candidate, search.accept);
}

int locate_int(Table* table, std::string_view field_name, int value) {
  // A number in another form than the plain one is left to int_equals; so is
  // a field with a zero byte, whose plain reading stops there (not looked
  // for: a zero byte is no part of the plain form).
  auto may_hold_value = [value](std::string_view bytes) {
    std::optional<int> plain = plain_integer(bytes);
    return !plain || *plain == value;
  };
  return locate_record_where(table, first_where(table, field_name, may_hold_value),
                         [&](Table* t) { return int_equals(t, field_name, value); });
}

void put_text(Table* table, std::string_view field_name, std::string_view text) {
  require_open(table, "PF");
  check(!table->record.empty(), "No DBF current record");
  const Field& field = field_to_put(table, field_name);
  text = up_to_zero(text);
  check_field(text.size() <= static_cast<std::size_t>(field.length), "Too long string to PUT into %.*s", field_name);
  text.copy(table->record.data() + field.offset + field.length - text.size(), text.size());
}

void put_int(Table* table, std::string_view field_name, int value) {
  const Field& field = field_to_put(table, field_name);
  check_field(is_integer_field(field), "iPF: field %.*s not of integer type", field_name);
  table->scratch = std::to_string(value);
  put_text(table, field_name, table->scratch);
}

void put_string(Table* table, std::string_view field_name, std::string_view text) {
  const Field& field = field_to_put(table, field_name);
  check_field(field.type == 'C', "bPF: field %.*s not of string type", field_name);
  text = up_to_zero(text);
  table->scratch.assign(text.substr(0, static_cast<std::size_t>(field.length)));
  table->scratch.resize(static_cast<std::size_t>(field.length), ' ');
  put_text(table, field_name, table->scratch);
}

}  // namespace dbf
