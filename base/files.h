// Opening a file under a default extension, and the time-and-process id.
//
// `completed_name` completes a name: if the last ".", "/" or "\" of the path
// is a ".", the extension replaces everything from it on, otherwise the
// extension is appended (items -> items.dbf, stock.old -> stock.dbf,
// C:\my.shop\user -> C:\my.shop\user.dbf). The name is never cut: a
// completed name longer than the program's path limit opens nothing
// (os/path.h). `open_file` opens the completed name and returns the
// stream, or ends the run with
// "Couldn't create/open file <name> with mode <mode>" when that fails.
//
// `make_txn_id` is "yymmddhhmm" in UTC (years since 1900) followed by the
// process id in at least five digits.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace base {

std::string completed_name(std::string_view path, std::string_view extension);
std::FILE* open_file(std::string_view path, std::string_view extension, const char* mode);
std::string make_txn_id();

}  // namespace base
