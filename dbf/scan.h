// The machinery of fast scans over a table (records.h has the plain ones):
// records read where they lie in the read-ahead window, fields tested in
// place, records offered to a byte-level test before any is copied.
//
// `locate_record_where` answers and ends as locate_record with `accept` alone,
// but first offers the records after the current one, as many at a time as
// lie whole in the read-ahead window (`count` records of `length` bytes from
// `records`, valid during the call only), to `first_candidate`, which answers
// the index of the first among them that `accept` may take, or `count`; the
// records before that index are neither copied into the buffer nor shown to
// `accept`, and deleted ones are passed over whatever it answers. It must
// never pass over a record that `accept` would take. `for_each_where` is the
// scan of records.h with locate_record_where, `visit` using each record: it
// visits the same records and leaves the table as the scan does, but moves on
// from a visited record without reading the one after it twice.
//
// `peek_record`(i) answers the bytes of record i as they lie in the read-ahead
// window, valid until the table reads again; the position and the buffer stay
// as they are (the range error of go_to_record, "Record read error" as
// read_record). Kept record numbers thus print in any grouping without copies
// of records. `record_bytes` is the record buffer, `record_length` bytes.
//
// Tests for scans: `string_equals` and `int_equals` answer exactly what
// get_string(...) == text and get_int(...) == value would, with the same fatal
// ends, but look at the field's bytes in the record buffer without copying
// them: a text is compared with the field up to its first zero byte, less its
// trailing blanks. A field whose bytes are not a plain number (blanks, a sign,
// at most nine digits, then a blank or the end) is read by get_int, so that a
// bad one ends the run as get_int does. Neither test touches the scratch
// buffer. `string_search` answers the two tests of locate_string, made once
// for a scan with for_each_where; they refer to `table`, `field_name` and
// `text`, which must outlive them.
//
// For many records read with fields looked up once (find_field), from the
// record buffer or from peek_record (`record` is the record's first byte):
// `string_in` is what get_string answers for the C field `field`, as a view
// into the record's bytes, valid as long as they are (`string_in_zero_free`
// answers the same for a record that the caller found to hold no zero byte,
// without looking for one in each field); `number_in` is what get_double
// answers for the N field `field`, or nothing where get_double would end the
// run; `plain_integer_in` is what get_int answers for the N field `field` when
// it holds the plain form that int_equals reads itself, and nothing for any
// other form (get_int may still read it, or end the run). None of them checks
// the table, the record or the field's type.
//
// The labels of a missing or closed handle: "locaterec", "skiprec" (for
// moving on in for_each_where), "peekrec", "record_bytes", "record_length";
// the tests end as the gets do.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "dbf/records.h"
#include "dbf/table.h"

namespace dbf {

using BytesTest = std::function<std::size_t(const char* records, std::size_t count, std::size_t length)>;
using Visit = std::function<void(Table*)>;

int locate_record_where(Table* table, const BytesTest& first_candidate, const Predicate& accept);
void for_each_where(Table* table, const BytesTest& first_candidate, const Predicate& accept, const Visit& visit);

const char* peek_record(Table* table, int record_number);
const char* record_bytes(const Table* table);
int record_length(const Table* table);

bool string_equals(Table* table, std::string_view field_name, std::string_view text);
bool int_equals(Table* table, std::string_view field_name, int value);
struct FieldSearch {
  BytesTest first_candidate;
  Predicate accept;
};
FieldSearch string_search(const Table* table, std::string_view field_name, std::string_view text);

std::string_view string_in(const char* record, const Field& field);
std::string_view string_in_zero_free(const char* record, const Field& field);
std::optional<double> number_in(const char* record, const Field& field);
std::optional<int> plain_integer_in(const char* record, const Field& field);

}  // namespace dbf
