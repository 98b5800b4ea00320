/*
 * Captures a table's header, and any single record, as the file holds them, each paired with its
 * offset. The header is read from offset 0, and a record is copied from where peek_record finds
 * it.
 */
#include "dbf/stored_bytes.h"

#include "base/fatal.h"
#include "dbf/handle.h"
#include "dbf/header.h"
#include "dbf/scan.h"
#include "dbf/window.h"
#include "os/read_at.h"

namespace dbf {

StoredBytes stored_header(Table* table) {
  require_open(table, "stored_header");
  StoredBytes header{0, std::string(static_cast<std::size_t>(kHeaderSize), '\0')};
  // A short read ends the run, so a returned header always has kHeaderSize bytes.
  check(os::read_at(table->file, 0, header.bytes.data(), header.bytes.size()) == kHeaderSize, "Header read error");
  return header;
}

StoredBytes stored_record(Table* table, int record_number) {
  const char* bytes = peek_record(table, record_number);
  return {offset_of(*table, record_number), std::string(bytes, static_cast<std::size_t>(table->record_length))};
}

}  // namespace dbf
