/*
 * Converts between a table's field definitions and their NAME:TYPE:LENGTH[:DECIMALS] header text,
 * and between stored field contents and CSV values. parse_field and check_value only validate;
 * they report a problem as text, with "" meaning success. put_value then stores a value that
 * check_value accepted. N and D values are trimmed of blanks on the way in and out, while C values
 * keep their leading blanks.
 */
#include "tools/dbftool/field_text.h"

#include <climits>
#include <optional>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/trimmed.h"
#include "dbf/fields.h"

namespace dbftool {

namespace {

constexpr std::size_t kMaxNameChars = 10;
constexpr int kMaxNumericLength = 255;
constexpr int kMaxTextLength = 65535;

// A field's padding: the spaces around its value.
constexpr std::string_view kPadding = " ";

// A whole text of at most 6 characters: digits with an optional "-" in front,
// from `min` to `max`.
std::optional<int> parse_number(std::string_view text, int min, int max) {
  // The first character and the six-character limit are checked before reading, so "+1", " 1" and
  // "1234567" are refused outright.
  if (text.empty() || text.size() > 6 || !(base::is_ascii_digit(text[0]) || text[0] == '-')) return std::nullopt;
  base::IntegerNumber number = base::read_integer(text, min, max);
  // The number must span the whole text and be within [min, max]; "12a" stops after two of three
  // characters and is refused.
  if (number.length != text.size() || number.range != base::IntegerRange::kInRange) return std::nullopt;
  return static_cast<int>(number.value);
}

// A sign, digits and at most `decimals` digits after a point; a point needs
// digits after it, and there must be a digit somewhere.
bool is_decimal_number(std::string_view text, int decimals) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t whole = 0;
  for (; i < text.size() && base::is_ascii_digit(text[i]); ++i) ++whole;
  // When there is no point, the text is valid only if it has a digit, so "-" alone and "" are
  // refused.
  if (i == text.size()) return whole > 0;
  if (text[i] != '.') return false;
  std::size_t fraction = 0;
  for (++i; i < text.size() && base::is_ascii_digit(text[i]); ++i) ++fraction;
  // For example, "99.99" with 2 decimals gives whole 2 and fraction 2 and is accepted, "9.999" has
  // fraction 3 and is refused, ".5" is accepted, and "5." is refused because it has no fraction
  // digits.
  return i == text.size() && fraction > 0 && fraction <= static_cast<std::size_t>(decimals);
}

std::string too_long(const dbf::Field& field) {
  return "longer than the field's " + std::to_string(field.length) + " characters";
}

}  // namespace

std::string describe_field(const dbf::Field& field) {
  // For a field named PRICE1 of type N, length 10 and 2 decimals, the result is "PRICE1:N:10:2".
  std::string description = field.name + ":" + field.type + ":" + std::to_string(field.length);
  if (field.type == 'N') description += ":" + std::to_string(field.decimals);
  return description;
}

std::string parse_field(std::string_view description, dbf::Field& field) {
  std::vector<std::string_view> parts;
  // The text is split at every colon, and the last part runs to the end, so "A:C:" gives three
  // parts with an empty last one.
  for (std::size_t start = 0;;) {
    std::size_t colon = description.find(':', start);
    parts.push_back(description.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 3 || parts.size() > 4) return "is not NAME:TYPE:LENGTH or NAME:TYPE:LENGTH:DECIMALS";
  std::string_view name = parts[0];
  if (name.empty() || name.size() > kMaxNameChars || !base::is_ascii_letter(name[0]))
    return "needs a name of 1 to 10 characters that begins with a letter";
  // The field is filled in as checking goes, so when a problem is returned it may hold partial
  // values.
  field.name.clear();
  for (char c : name) {
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '_')
      return "has a name with characters other than letters, digits and _";
    field.name += base::ascii_upper(c);
  }
  // A type longer or shorter than one character becomes '?', which the next check then refuses.
  field.type = parts[1].size() == 1 ? base::ascii_upper(parts[1][0]) : '?';
  if (field.type != 'C' && field.type != 'N' && field.type != 'D') return "has a type other than C, N or D";
  int max_length = field.type == 'N' ? kMaxNumericLength : kMaxTextLength;
  std::optional<int> length = parse_number(parts[2], 1, max_length);
  if (!length) return "needs a length from 1 to " + std::to_string(max_length);
  field.length = *length;
  field.decimals = 0;
  if (parts.size() == 4) {
    // Decimals are only bounded here by parse_number's six characters; the check against the
    // length below limits them further, so "A:N:3:3" fails there.
    std::optional<int> decimals = parse_number(parts[3], 0, INT_MAX);
    if (!decimals) return "has decimals that are not a number";
    field.decimals = *decimals;
  }
  // Because decimals default to 0, a C or D description fails here only if it gave a nonzero
  // fourth part.
  if (field.type != 'N' && field.decimals != 0) return "has decimals, which only N fields take";
  if (field.decimals >= field.length) return "needs fewer decimals than its length";
  return "";
}

std::string field_text(dbf::Table* table, const dbf::Field& field) {
  if (field.type == 'C') return dbf::get_string(table, field.name);
  std::string text = dbf::get_text(table, field.name);
  // N values lose the blanks on both sides, so "   12.50" gives "12.50".
  if (field.type == 'N') return std::string(base::trimmed(text, kPadding));
  // D values lose only their trailing blanks; an all-blank value gives "", because npos + 1 wraps
  // around to 0.
  return text.erase(text.find_last_not_of(' ') + 1);
}

CheckedValue check_value(const dbf::Field& field, std::string_view value) {
  const std::size_t length = static_cast<std::size_t>(field.length);
  if (field.type == 'C') {
    // C values are taken as they are, blanks included, but a zero byte is refused.
    if (value.find('\0') != std::string_view::npos) return {"", "holds a zero byte"};
    if (value.size() > length) return {"", too_long(field)};
    return {std::string(value), ""};
  }
  // N and D values are trimmed before their length is checked, so " 99.99 " fits N:5:2 while
  // "-99.99" is 6 characters and too long.
  std::string_view text = base::trimmed(value, kPadding);
  if (text.size() > length) return {"", too_long(field)};
  // An empty N value passes and is stored as an empty text.
  if (field.type == 'N' && !text.empty() && !is_decimal_number(text, field.decimals))
    return {"", field.decimals == 0 ? "is not a whole number"
                                    : "is not a number with at most " + std::to_string(field.decimals) +
                                          (field.decimals == 1 ? " decimal" : " decimals")};
  // Only digit content is checked, not a calendar date or exactly eight digits, and an empty value
  // passes.
  if (field.type == 'D' && text.find_first_not_of("0123456789") != std::string_view::npos)
    return {"", "is not a date of digits (YYYYMMDD)"};
  return {std::string(text), ""};
}

void put_value(dbf::Table* table, const dbf::Field& field, const std::string& text) {
  if (field.type == 'C') {
    dbf::put_string(table, field.name, text);
  } else if (field.type == 'N') {
    dbf::put_text(table, field.name, text);  // right-aligned
  } else {
    // D text is padded with trailing blanks to the field's length, so "2024" in D:8 becomes "2024
    // ".
    std::string padded = text;
    padded.resize(static_cast<std::size_t>(field.length), ' ');
    dbf::put_text(table, field.name, padded);  // left-aligned
  }
}

}  // namespace dbftool
