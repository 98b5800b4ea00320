// The bytes of a table as its file holds them, for a journal that has to put
// them back after a change that was cut short.
//
// `stored_header` is the table's 32-byte header (record count, lengths, date
// of the last close) as it lies at the start of the file; `stored_record` is
// record i (0 <= i < count, else the range error of go_to_record) as the file, or
// what this handle wrote to it, holds it. Both give the offset they lie at.
// A header that cannot be read is the fatal "Header read error".
#pragma once
#include <string>

#include "dbf/table.h"

namespace dbf {

struct StoredBytes {
  long long offset = 0;
  std::string bytes;
};

StoredBytes stored_header(Table* table);
StoredBytes stored_record(Table* table, int record_number);

}  // namespace dbf
