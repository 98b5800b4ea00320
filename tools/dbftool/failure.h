// How dbftool ends when something goes wrong: "dbftool: <message>" on
// standard error, the unfinished file it was writing removed, exit status 1.
// `take_over_table_errors` routes the table layer's fatal errors the same way,
// so that a damaged table never puts text on standard output nor reports
// success.
#pragma once
#include <string>

namespace dbftool {

void take_over_table_errors();
[[noreturn]] void fail(const std::string& message);
// The file to remove if the run fails from now on; "" when there is none.
void remove_on_failure(const std::string& path);

}  // namespace dbftool
