// Typed access to the fields of the current record, by case-insensitive name.
//
// Gets read the record buffer as last read, written or appended; puts change
// only the buffer (store it with `write_record`). Field texts are bytes, with no
// character-set translation; a get stops at a zero byte inside the field, and
// a put's text ends at its first zero byte. Every misuse ends the run:
//
//   get_text  any type: the field's text   "Field '<name>' not found in <table>"
//   get_int N, 0 decimals -> int          "iGF: field <name> not of integer type"
//   get_double N -> double                   "xGF: field <name> not of numeric type"
//   get_string C -> text, trailing blanks    "sGF: field <name> not of string type"
//       removed (leading ones stay)
//   put_text  any type: text right-aligned, the positions in front keep their bytes;
//       "Field '<name>' not present in '<table>.dbf'", and
//       "Too long string to PUT into <name>" for a text longer than the field
//   put_int N, 0 decimals: "%d" through put_text "iPF: field <name> not of integer type"
//   put_string C: text cut or blank-padded to the whole field
//                                     "bPF: field <name> not of string type"
//
// Numbers: blanks around the number are allowed and a blank field reads as 0;
// anything else after the number, a sign without digits, or an integer outside
// the int range is "iGF: bad integer in field <name>" / "xGF: bad numeric in
// field <name>". xGF reads decimal text only (sign, digits, point, exponent).
// A table without buffers is "No DBF current record"; a missing or closed
// handle is "GF: dbf not open" for gets and "PF: dbf not open" for puts.
// The table's scratch buffer holds the text last read or formatted.
//
// `get_string_view` answers what get_string does, with the same fatal ends, as a view into
// the record buffer (valid until the buffer changes), and leaves the scratch
// buffer alone.
//
// Tests for scans: `string_equals` and `int_equals` answer exactly what
// get_string(...) == text and get_int(...) == value would, with the same fatal ends, but
// look at the field's bytes in the record buffer without copying them: a text
// is compared with the field up to its first zero byte, less its trailing
// blanks. A field whose bytes are not a plain number (blanks, a sign, at most
// nine digits, then a blank or the end) is read by get_int, so that a bad one
// ends the run as get_int does. Neither test touches the scratch buffer.
// `locate_string` and `locate_int` are locate_record (records.h) with string_equals
// or int_equals as the test, with the same answers and fatal ends; they look
// at the field where it lies in the read-ahead window and copy into the
// record buffer only the records whose field may match.
// `string_search` answers the two tests of locate_string, made once for a scan
// with for_each_where (records.h); they refer to `table`, `field_name` and
// `text`, which must outlive them.
//
// For many records read with fields looked up once (find_field), from the
// record buffer or as they lie in the read-ahead window (peek_record, records.h;
// `record` is the record's first byte): `string_in` is what get_string answers for the
// C field `field`, as a view into the record's bytes, valid as long as they
// are (`string_in_zero_free` answers the same for a record that the caller
// found to hold no zero byte, without looking for one in each field);
// `number_in` is what get_double answers for the N field `field`, or nothing where
// get_double would end the run;
// `plain_integer_in` is what get_int answers for the N field `field` when it holds
// the plain form that int_equals reads itself, and nothing for any other form
// (get_int may still read it, or end the run). None of them checks the table, the
// record or the field's type.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "dbf/records.h"
#include "dbf/table.h"

namespace dbf {

std::string get_text(Table* table, std::string_view field_name);
int get_int(Table* table, std::string_view field_name);
double get_double(Table* table, std::string_view field_name);
std::string get_string(Table* table, std::string_view field_name);
std::string_view get_string_view(Table* table, std::string_view field_name);
bool string_equals(Table* table, std::string_view field_name, std::string_view text);
bool int_equals(Table* table, std::string_view field_name, int value);
int locate_string(Table* table, std::string_view field_name, std::string_view text);
struct FieldSearch {
  BytesTest first_candidate;
  Predicate accept;
};
FieldSearch string_search(const Table* table, std::string_view field_name, std::string_view text);
std::string_view string_in(const char* record, const Field& field);
std::string_view string_in_zero_free(const char* record, const Field& field);
std::optional<double> number_in(const char* record, const Field& field);
std::optional<int> plain_integer_in(const char* record, const Field& field);
int locate_int(Table* table, std::string_view field_name, int value);
void put_text(Table* table, std::string_view field_name, std::string_view text);
void put_int(Table* table, std::string_view field_name, int value);
void put_string(Table* table, std::string_view field_name, std::string_view text);

}  // namespace dbf
