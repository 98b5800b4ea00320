#include "dbf/records.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "os/read_at.h"

namespace dbf {
namespace {

constexpr std::size_t kWindowSize = 64 * 1024;  // more than the longest record

void require_buffer(const Table* table) { check(!table->record.empty(), "No DBF record buffer"); }

void require_in_range(const Table* table, int record_number) {
  checkf(record_number >= 0 && record_number < table->record_count, "Record %d not in DBF range [0..%d]",
         record_number, table->record_count - 1);
}

long long offset_of(const Table& table, int record_number) {
  return table.header_length + static_cast<long long>(record_number) * table.record_length;
}

bool window_covers(const Table& table, long long offset, std::size_t size) {
  return offset >= table.window_start &&
         offset + static_cast<long long>(size) <= table.window_start + static_cast<long long>(table.window.size());
}

// Reads the window afresh from `offset`; nullptr if the file ends before
// `size` bytes.
const char* refill_window(Table& table, long long offset, std::size_t size) {
  table.window.resize(kWindowSize);
  long long got = os::read_at(table.file, offset, table.window.data(), kWindowSize);
  table.window.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  table.window_start = offset;
  return window_covers(table, offset, size) ? table.window.data() : nullptr;
}

// The bytes at [offset, offset + size) in the read-ahead window, refilling it
// from the file when they are not all in it; nullptr if the file ends first.
const char* window_bytes(Table& table, long long offset, std::size_t size) {
  if (window_covers(table, offset, size)) return table.window.data() + (offset - table.window_start);
  return refill_window(table, offset, size);
}

void update_window(Table& table, long long offset, const char* bytes, std::size_t size) {
  long long window_end = table.window_start + static_cast<long long>(table.window.size());
  long long from = std::max(offset, table.window_start);
  long long to = std::min(offset + static_cast<long long>(size), window_end);
  if (from < to)
    std::memcpy(table.window.data() + (from - table.window_start), bytes + (from - offset),
                static_cast<std::size_t>(to - from));
}

}  // namespace

int on_record(const Table* table) {
  require_open(table, "dbskipOK");
  return table->positioned;
}

int skip_records(Table* table, int n) {
  require_open(table, "skiprec");
  const int direction = n > 0 ? 1 : -1;
  while (table->positioned && n != 0) {
    long long next = static_cast<long long>(table->current) + direction;
    if (next < 0 || next >= table->record_count) {
      table->positioned = 0;
      break;
    }
    table->current = static_cast<int>(next);
    read_record(table);
    if (!is_deleted(table)) n -= direction;
  }
  return table->positioned;
}

void go_to_record(Table* table, int record_number) {
  require_open(table, "gorec");
  require_in_range(table, record_number);
  table->current = record_number;
  table->positioned = 1;
  read_record(table);
  if (is_deleted(table)) skip_records(table, 1);
}

int locate_record(Table* table, const Predicate& accept) {
  require_open(table, "locaterec");
  if (!table->positioned) return 0;
  read_record(table);
  // skip_records leaves the record it lands on in the buffer: no second read.
  do {
    if (accept(table)) return 1;
  } while (skip_records(table, 1));
  return 0;
}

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

int locate_record_where(Table* table, const BytesTest& first_candidate, const Predicate& accept) {
  require_open(table, "locaterec");
  if (!table->positioned) return 0;
  read_record(table);
  if (accept(table)) return 1;
  return scan_from(table, table->current + 1, first_candidate, accept);
}

void for_each_where(Table* table, const BytesTest& first_candidate, const Predicate& accept,
                    const Visit& visit) {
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

void read_record(Table* table) {
  require_open(table, "readrec");
  require_buffer(table);
  long long offset = offset_of(*table, table->current);
  check(offset >= 0, "Record seek error[READ]");
  const char* bytes = window_bytes(*table, offset, table->record.size());
  check(bytes != nullptr, "Record read error");
  std::memcpy(table->record.data(), bytes, table->record.size());
}

void write_record(Table* table) {
  require_open(table, "writerec");
  require_buffer(table);
  long long offset = offset_of(*table, table->current);
  check(offset >= 0 && std::fseek(table->file, offset, SEEK_SET) == 0, "Record seek error[WRITE]");
  check(std::fwrite(table->record.data(), 1, table->record.size(), table->file) == table->record.size() &&
            std::fflush(table->file) == 0,
        "Record write error");
  update_window(*table, offset, table->record.data(), table->record.size());
  table->records_written = true;
}

void append_record(Table* table) {
  require_open(table, "appendrec");
  require_buffer(table);
  table->record_count += 1;
  std::fill(table->record.begin(), table->record.end(), ' ');
  table->current = table->record_count - 1;
  write_record(table);
  table->positioned = 1;
}

void truncate_records(Table* table, int record_count) {
  require_open(table, "truncaterecs");
  checkf(record_count >= 0 && record_count <= table->record_count, "Record %d not in DBF range [0..%d]",
         record_count, table->record_count);
  table->record_count = record_count;
  table->positioned = 0;
}

void delete_record(Table* table) {
  require_open(table, "deleterec");
  read_record(table);
  table->record[0] = '*';
  write_record(table);
}

int is_deleted(const Table* table) {
  require_open(table, "isdeleted");
  require_buffer(table);
  return table->record[0] == '*';
}

}  // namespace dbf
