/*
 * Implements the typed gets and puts declared in fields.h on top of field_bytes.h. Every get
 * except get_string_view goes through get_raw, which runs the checked lookup and copies the
 * field's text into the table's scratch buffer; the typed get then checks the field type and
 * parses or trims that copy. Puts look the field up with field_to_put, check its type, format into
 * scratch where needed, and every put ends in put_text, which writes the bytes right-aligned into
 * the record buffer.
 */
#include "dbf/fields.h"

#include <climits>
#include <string>

#include "base/decimal.h"
#include "base/fatal.h"
#include "dbf/field_bytes.h"
#include "dbf/handle.h"

namespace dbf {
namespace {

// Returns the field that field_text found; the caller reads the text from table->scratch, which
// the next get or put overwrites.
const Field& get_raw(Table* table, std::string_view field_name) {
  const Field* field = nullptr;
  std::string_view text = field_text(table, field_name, field);
  table->scratch.assign(text);
  return *field;
}

// This lookup does not need a record buffer, and its not-found message names the .dbf file rather
// than the table.
const Field& field_to_put(Table* table, std::string_view field_name) {
  require_open(table, "PF");
  const Field* field = find_field(table, field_name);
  checkf(field != nullptr, "Field '%.*s' not present in '%s.dbf'", static_cast<int>(field_name.size()),
         field_name.data(), table->name.c_str());
  return *field;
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
  base::IntegerNumber number = base::read_integer(table->scratch, INT_MIN, INT_MAX);
  // number.length is used as the index just past the number, so in "  4 2 " the number ends at
  // index 3, which is a blank, and the result is 4; a non-blank byte there is a bad integer.
  check_field(number.length > 0 && number.range == base::IntegerRange::kInRange &&
                  ends_the_number(table->scratch, number.length),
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

// For example, field n of length 6 holds "   123"; putting "7" writes offset 5 only and gives "
// 127", and an empty text writes nothing.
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
  // This is the "%d" form; a value longer than the field, such as 1234567 in six bytes, ends the
  // run in put_text.
  table->scratch = std::to_string(value);
  put_text(table, field_name, table->scratch);
}

void put_string(Table* table, std::string_view field_name, std::string_view text) {
  const Field& field = field_to_put(table, field_name);
  check_field(field.type == 'C', "bPF: field %.*s not of string type", field_name);
  text = up_to_zero(text);
  // A long text is cut to the field length rather than rejected, then padded with blanks, so
  // put_text overwrites every byte of the field.
  table->scratch.assign(text.substr(0, static_cast<std::size_t>(field.length)));
  table->scratch.resize(static_cast<std::size_t>(field.length), ' ');
  put_text(table, field_name, table->scratch);
}

}  // namespace dbf
