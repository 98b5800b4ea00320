// Typed access to the fields of the current record, by case-insensitive name.
//
// Gets read the record buffer as last read, written or appended; puts change
// only the buffer (store it with `write_record`, records.h). Field texts are
// bytes, with no character-set translation; a get stops at a zero byte inside
// the field, and a put's text ends at its first zero byte. Every misuse ends
// the run:
//
//   get_text    any type: the field's text
//                                  "Field '<name>' not found in <table>"
//   get_int     N, 0 decimals -> int
//                                  "iGF: field <name> not of integer type"
//   get_double  N -> double        "xGF: field <name> not of numeric type"
//   get_string  C -> text, trailing blanks removed (leading ones stay)
//                                  "sGF: field <name> not of string type"
//   put_text    any type: text right-aligned, the positions in front keep
//               their bytes;       "Field '<name>' not present in '<table>.dbf'",
//               and "Too long string to PUT into <name>" for a text longer
//               than the field
//   put_int     N, 0 decimals: "%d" through put_text
//                                  "iPF: field <name> not of integer type"
//   put_string  C: text cut or blank-padded to the whole field
//                                  "bPF: field <name> not of string type"
//
// Numbers: blanks around the number are allowed and a blank field reads as 0;
// anything else after the number, a sign without digits, or an integer outside
// the int range is "iGF: bad integer in field <name>" / "xGF: bad numeric in
// field <name>". get_double reads decimal text only (sign, digits, point,
// exponent). A table without buffers is "No DBF current record"; a missing or
// closed handle is "GF: dbf not open" for gets and "PF: dbf not open" for
// puts. The table's scratch buffer holds the text last read or formatted.
//
// `get_string_view` answers what get_string does, with the same fatal ends, as
// a view into the record buffer (valid until the buffer changes), and leaves
// the scratch buffer alone.
#pragma once
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace dbf {

std::string get_text(Table* table, std::string_view field_name);
int get_int(Table* table, std::string_view field_name);
double get_double(Table* table, std::string_view field_name);
std::string get_string(Table* table, std::string_view field_name);
std::string_view get_string_view(Table* table, std::string_view field_name);

void put_text(Table* table, std::string_view field_name, std::string_view text);
void put_int(Table* table, std::string_view field_name, int value);
void put_string(Table* table, std::string_view field_name, std::string_view text);

}  // namespace dbf
