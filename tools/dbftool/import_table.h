// dbftool import: a new table from CSV on standard input, whose first row
// describes the fields (see field_text.h) and each further row is one record.
//
// Everything is checked before anything is written: a row with another number
// of values than there are fields, or a value that does not fit its field, is
// listed (the first 20 problems) and the run fails, leaving any existing file
// untouched. Nothing is ever cut to fit. The table is written beside the
// target under a temporary name and put in its place once it is complete
// and on the disk, the rename made durable (os/file_replacement.h).
#pragma once
#include <string>

namespace dbftool {

void import_table(const std::string& file_name);

}  // namespace dbftool
