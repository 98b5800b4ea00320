// How the engine reads a field's bytes, for its own files: the checked
// lookup of the gets (fields.h) and the readings that the gets and the
// in-place tests of scans (scan.h) share, so that both answer alike.
//
// `field_text` is the field's text in the record buffer up to a zero byte,
// with the gets' fatal ends ("GF: dbf not open", "No DBF current record",
// "Field '<name>' not found in <table>"); it sets `field`. `bytes_in` is the
// field's bytes in a record at `record`; `up_to_zero` a text up to its first
// zero byte; `without_trailing_blanks` a text less its trailing blanks.
// `plain_integer` reads the plain form of a number field (blanks, an optional
// sign, one to nine digits, then the end or a blank) and answers nothing for
// any other form, which is left to get_int; `decimal_of` is the value that
// get_double reads from a number field's text (0 for blanks), or nothing
// where get_double would end the run. `check_field` ends the run with
// `format` ("%.*s" for the field name) unless `ok`.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/fatal.h"
#include "dbf/handle.h"
#include "dbf/table.h"

namespace dbf {

std::optional<double> decimal_of(std::string_view text);
bool is_blank(std::string_view text);
void check_field(bool ok, const char* format, std::string_view field_name);

// Inline, as the gets and the scans call them once for every record.

inline std::string_view up_to_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

// A number field's text holds nothing but blanks around its number.
inline bool ends_the_number(std::string_view text, std::size_t at) { return at == text.size() || text[at] == ' '; }

inline std::string_view bytes_in(const char* record, const Field& field) {
  return {record + field.offset, static_cast<std::size_t>(field.length)};
}

inline bool is_integer_field(const Field& field) { return field.type == 'N' && field.decimals == 0; }

// Wide columns are mostly blanks: they are passed over sixteen at a time, and
// the last eight bytes before the text's end are judged as one word.
inline std::string_view without_trailing_blanks(std::string_view text) {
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
      const int blank_bits =
          std::endian::native == std::endian::little ? std::countl_zero(not_blank) : std::countr_zero(not_blank);
      return text.substr(0, end - static_cast<std::size_t>(blank_bits / 8));
    }
    end -= 8;
  }
  while (end > 0 && bytes[end - 1] == ' ') --end;
  return text.substr(0, end);
}

inline std::optional<int> plain_integer(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  const std::size_t digits_start = at;
  int value = 0;
  while (at < text.size() && at - digits_start < 9 && base::is_ascii_digit(text[at]))
    value = value * 10 + (text[at++] - '0');
  if (at == digits_start || !ends_the_number(text, at)) return std::nullopt;
  return negative ? -value : value;
}

inline std::string_view field_text(Table* table, std::string_view field_name, const Field*& field) {
  require_open(table, "GF");
  check(!table->record.empty(), "No DBF current record");
  field = find_field(table, field_name);
  if (field == nullptr)
    checkf(false, "Field '%.*s' not found in %s", static_cast<int>(field_name.size()), field_name.data(),
           table->name.c_str());
  std::string_view bytes(table->record.data() + field->offset, static_cast<std::size_t>(field->length));
  return up_to_zero(bytes);
}

}  // namespace dbf
