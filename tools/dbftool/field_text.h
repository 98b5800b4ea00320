// Fields of a table as the merchant's CSV shows them.
//
// Header row: one description per field, NAME:TYPE:LENGTH[:DECIMALS].
// `describe_field` gives "NAME:C:20", "DAY:D:8" and, for numeric fields always
// with the decimals, "PRICE1:N:10:2". `parse_field` reads a description: a
// name of 1 to 10 letters, digits and underscores beginning with a letter
// (kept upper-case), type C, N or D (either case), a length of at least 1
// (at most 255 for N, 65535 for C and D), and decimals, for N only and fewer
// than the length; it returns the problem as text, or "" with `field` set.
//
// Values: `field_text` is the CSV text of a field of the current record:
// a C field without its trailing blanks, an N field without the blanks around
// the number, a D field without trailing blanks. `check_value` takes a CSV
// value for a field: C: at most LENGTH bytes, no zero byte; N: empty, or a
// sign, digits and at most DECIMALS digits after a point, in at most LENGTH
// characters (blanks around it are dropped); D: empty or digits, at most
// LENGTH of them (blanks around them are dropped). Nothing is ever cut: a
// value that does not fit has `problem` set. `put_value` stores a checked
// value into the record buffer of a freshly appended record.
#pragma once
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace dbftool {

std::string describe_field(const dbf::Field& field);
std::string parse_field(std::string_view description, dbf::Field& field);

std::string field_text(dbf::Table* table, const dbf::Field& field);

struct CheckedValue {
  std::string text;     // what goes into the field
  std::string problem;  // why it cannot, or ""
};

CheckedValue check_value(const dbf::Field& field, std::string_view value);
void put_value(dbf::Table* table, const dbf::Field& field, const std::string& text);

}  // namespace dbftool
