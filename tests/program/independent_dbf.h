// dBASE III tables written and read by python3-dbf, an implementation
// independent of ours (see independent_dbf.py for the formats): files that a
// merchant's own programs could have written, and a second opinion on ours.
// A failure of the helper fails the calling test.
#pragma once
#include <string>

// `spec_json`: {"fields": "...", "records": [[...]], "deleted": [...]}.
void write_independent_dbf(const std::string& path, const std::string& spec_json);
// One JSON line per record: [deleted, value, ...].
std::string read_independent_dbf(const std::string& path);
// A JSON string literal.
std::string json_text(const std::string& text);
