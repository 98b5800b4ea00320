// The read-ahead window of a table handle, for the engine's own files: a
// forward scan costs about one read of the file, not one read per record.
//
// `offset_of` is where record i lies in the file. `window_bytes` answers the
// bytes at [offset, offset + size) from the window, refilling it from the
// file at `offset` (`refill_window`) when they are not all in it; nullptr
// when the file ends first. The window holds more than the longest record.
// `update_window` copies bytes just written at `offset` into the part of the
// window that covers them, so that reads after a write see it.
#pragma once
#include <cstddef>

#include "dbf/handle.h"

namespace dbf {

inline long long offset_of(const Table& table, int record_number) {
  return table.header_length + static_cast<long long>(record_number) * table.record_length;
}

// Refilled out of line; the bytes already in the window, as a forward scan
// mostly finds them, are answered inline.
const char* refill_window(Table& table, long long offset, std::size_t size);

inline bool window_covers(const Table& table, long long offset, std::size_t size) {
  return offset >= table.window_start &&
         offset + static_cast<long long>(size) <= table.window_start + static_cast<long long>(table.window.size());
}

inline const char* window_bytes(Table& table, long long offset, std::size_t size) {
  if (window_covers(table, offset, size)) return table.window.data() + (offset - table.window_start);
  return refill_window(table, offset, size);
}

void update_window(Table& table, long long offset, const char* bytes, std::size_t size);

}  // namespace dbf
