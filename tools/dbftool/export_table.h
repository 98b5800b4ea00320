// dbftool export: a table as CSV on standard output. The first row describes
// the fields (see field_text.h), then one row per active record in record
// order; deleted records are left out. The whole text is built before any of
// it is written, so a table that turns out damaged puts nothing on standard
// output.
#pragma once
#include <string>

namespace dbftool {

void export_table(const std::string& file_name);

}  // namespace dbftool
