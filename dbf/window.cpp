/*
 * Keeps one read-ahead buffer per table: refill_window loads it with a single read at the asked
 * offset, and update_window copies written bytes into it, so window_bytes answers scans and reads
 * after writes from memory.
 */
#include "dbf/window.h"

#include <algorithm>
#include <cstring>

#include "os/read_at.h"

namespace dbf {
namespace {

constexpr std::size_t kWindowSize = 64 * 1024;  // more than the longest record

}  // namespace

const char* refill_window(Table& table, long long offset, std::size_t size) {
  table.window.resize(kWindowSize);
  long long got = os::read_at(table.file, offset, table.window.data(), kWindowSize);
  // A failed read (a negative result) leaves an empty window, and window_covers then makes the
  // answer nullptr.
  table.window.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  table.window_start = offset;
  return window_covers(table, offset, size) ? table.window.data() : nullptr;
}

void update_window(Table& table, long long offset, const char* bytes, std::size_t size) {
  long long window_end = table.window_start + static_cast<long long>(table.window.size());
  long long from = std::max(offset, table.window_start);
  long long to = std::min(offset + static_cast<long long>(size), window_end);
  if (from < to)
    std::memcpy(table.window.data() + (from - table.window_start), bytes + (from - offset),
                static_cast<std::size_t>(to - from));
}

}  // namespace dbf
