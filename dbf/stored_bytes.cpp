#include "dbf/stored_bytes.h"

#include "base/fatal.h"
#include "dbf/records.h"
#include "os/read_at.h"

namespace dbf {
namespace {

constexpr std::size_t kHeaderSize = 32;

}  // namespace

StoredBytes stored_header(Table* table) {
  require_open(table, "stored_header");
  StoredBytes header{0, std::string(kHeaderSize, '\0')};
  check(os::read_at(table->file, 0, header.bytes.data(), kHeaderSize) == static_cast<long long>(kHeaderSize),
        "Header read error");
  return header;
}

StoredBytes stored_record(Table* table, int record_number) {
  const char* bytes = peek_record(table, record_number);
  return {table->header_length + static_cast<long long>(record_number) * table->record_length,
          std::string(bytes, static_cast<std::size_t>(table->record_length))};
}

}  // namespace dbf
