// The bytes of a dBASE III file, laid out by hand, for tests that need a file
// another program wrote or a damaged one. By default the header fields agree
// with the fields and records; each can be overridden to disagree.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct DbfImageField {
  std::string name;  // copied into the 11 name bytes; 11 characters leave no zero
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

struct DbfImage {
  std::vector<DbfImageField> fields;
  std::vector<std::string> records;  // whole records, deletion flag first
  std::string terminator = std::string("\x0D\x00", 2);
  std::string extra_header;         // bytes between terminator and records
  std::string trailer;              // bytes after the last record
  std::optional<int> record_count;  // overrides of the header fields
  std::optional<int> header_length;
  std::optional<int> record_length;
};

std::string dbf_image_bytes(const DbfImage& image);
