// Field bytes set and read as they lie in a table's record buffer, without
// the puts and gets that a test checks (`store` takes the whole field), and
// the record table of the table layer's own tests: a table with a field of
// each kind and its buffers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbf/handle.h"
#include "dbf/table.h"

// A new table "orders" in the working directory, with buffers and fields
// n N 6, sum N 6.2, big N 11, s C 20, d D 8; nothing stored in the file.
inline dbf::TablePtr record_table(const std::string& path = "orders") {
  auto table = dbf::create_table(path);
  dbf::add_field(table.get(), "n", 'N', 6, 0);
  dbf::add_field(table.get(), "sum", 'N', 6, 2);
  dbf::add_field(table.get(), "big", 'N', 11, 0);
  dbf::add_field(table.get(), "s", 'C', 20, 0);
  dbf::add_field(table.get(), "d", 'D', 8, 0);
  dbf::alloc_buffers(table.get());
  return table;
}

inline void store(dbf::Table* table, const char* name, const std::string& bytes) {
  const dbf::Field* field = dbf::find_field(table, name);
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(field->length));
  std::memcpy(table->record.data() + field->offset, bytes.data(), bytes.size());
}

inline std::string stored(dbf::Table* table, const char* name) {
  const dbf::Field* field = dbf::find_field(table, name);
  return table->record.substr(static_cast<std::size_t>(field->offset), static_cast<std::size_t>(field->length));
}

inline std::string pad(const std::string& text, std::size_t width) {
  std::string padded = text;
  padded.resize(width, ' ');
  return padded;
}
