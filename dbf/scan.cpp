#include "dbf/scan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/fatal.h"
#include "dbf/field_bytes.h"
#include "dbf/fields.h"
#include "dbf/handle.h"
#include "dbf/records.h"
#include "dbf/window.h"

namespace dbf {
namespace {

// locate_record_where from record `next` on: stops on the first record that
// `accept` takes (1) or leaves the table where skip_records would at the end (0).
int scan_from(Table* table, int next, const BytesTest& first_candidate, const Predicate& accept) {
  const std::size_t size = table->record.size();
  while (next < table->record_count) {
    const long long offset = offset_of(*table, next);
    check(offset >= 0, "Record seek error[READ]");
    const char* bytes = window_bytes(*table, offset, size);
    check(bytes != nullptr, "Record read error");
    // The records from `next` on that lie whole in the window.
    const long long window_end = table->window_start + static_cast<long long>(table->window.size());
    const std::size_t in_window = static_cast<std::size_t>(
        std::min<long long>((window_end - offset) / static_cast<long long>(size), table->record_count - next));
    const std::size_t candidate = first_candidate(bytes, in_window, size);
    if (candidate >= in_window) {
      next += static_cast<int>(in_window);
      continue;
    }
    next += static_cast<int>(candidate);
    const char* record = bytes + candidate * size;
    if (record[0] != '*') {
      table->current = next;
      std::memcpy(table->record.data(), record, size);
      if (accept(table)) return 1;
    }
    ++next;
  }
  // Where skip_records would have left the scan: on the last record, not positioned.
  if (table->current != table->record_count - 1) {
    table->current = table->record_count - 1;
    read_record(table);
  }
  table->positioned = 0;
  return 0;
}

}  // namespace

const char* record_bytes(const Table* table) {
  require_open(table, "record_bytes");
  require_buffer(table);
  return table->record.data();
}

int record_length(const Table* table) {
  require_open(table, "record_length");
  return table->record_length;
}

int locate_record_where(Table* table, const BytesTest& first_candidate, const Predicate& accept) {
  require_open(table, "locaterec");
  if (!table->positioned) return 0;
  read_record(table);
  if (accept(table)) return 1;
  return scan_from(table, table->current + 1, first_candidate, accept);
}

void for_each_where(Table* table, const BytesTest& first_candidate, const Predicate& accept, const Visit& visit) {
  if (!locate_record_where(table, first_candidate, accept)) return;
  do {
    visit(table);
    require_open(table, "skiprec");
  } while (table->positioned && scan_from(table, table->current + 1, first_candidate, accept));
}

const char* peek_record(Table* table, int record_number) {
  require_open(table, "peekrec");
  require_buffer(table);
  require_in_range(table, record_number);
  const char* bytes = window_bytes(*table, offset_of(*table, record_number), table->record.size());
  check(bytes != nullptr, "Record read error");
  return bytes;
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

std::string_view string_in(const char* record, const Field& field) {
  // Trimmed first: the blanks cut off hold no zero byte, so a zero byte that
  // ends the text lies in what is left, and is rare.
  std::string_view text = without_trailing_blanks(bytes_in(record, field));
  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero == nullptr) return text;
  return without_trailing_blanks(
      text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())));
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

}  // namespace dbf
