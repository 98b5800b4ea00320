// The optional confinement of database directories.
//
// When the environment sets TRADEWELL_DATABASE_ROOT, a request's database
// directory must resolve (after ".", "..", symbolic links and "\" taken as a
// separator) to that directory or one below it. `database_dir_allowed` tells
// whether `database_dir` may be used under `root` (no root: always). A
// directory that does not resolve is not allowed, and a root that does not
// resolve (an empty one included) allows nothing. The front end answers a
// directory that is not allowed as one that cannot be written, before any
// command runs, so nothing is opened or created in it: no table, log, work
// file or payment file.
//
// `refuse_unwritable_directory` answers "Could not write to directory
// '<dir>'. Might be it is not exists. Please check permissions." and ends the
// run with status -1: the answer for a directory that cannot be written, and
// for one outside the root.
#pragma once
#include <optional>
#include <string>

std::optional<std::string> database_root();
bool database_dir_allowed(const std::string& database_dir, const std::optional<std::string>& root);
[[noreturn]] void refuse_unwritable_directory(const std::string& database_dir);
