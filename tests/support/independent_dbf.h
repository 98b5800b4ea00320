// dBASE III tables written and read by python3-dbf, an implementation
// independent of ours (see independent_dbf.py for the formats): files that a
// merchant's own programs could have written, and a second opinion on ours.
// A failure of `write_independent_dbf` or `read_independent_dbf` fails the
// calling test; `read_with_independent_reader` reports the reader's complaint.
#pragma once
#include <string>
#include <vector>

// `table_json`: {"fields": "...", "records": [[...]], "deleted": [...]}.
void write_independent_dbf(const std::string& path, const std::string& table_json);
// One JSON line per record: [deleted, value, ...].
std::string read_independent_dbf(const std::string& path);
// A JSON string literal.
std::string json_text(const std::string& text);

// A table as the independent reader sees it ("dump" format).
struct IndependentDbf {
  bool ok = false;
  std::string error;              // the reader's complaint when not ok
  std::string fields;             // "fields NAME TYPE LENGTH DECIMALS, ..."
  std::vector<std::string> rows;  // " " or "*", then the values joined by "|"
};

IndependentDbf read_with_independent_reader(const std::string& table_path);
// Many tables in one run of the reader, in the order given.
std::vector<IndependentDbf> read_all_with_independent_reader(const std::vector<std::string>& table_paths);
