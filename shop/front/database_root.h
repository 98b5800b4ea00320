// The run's database directory, taken once, and its optional confinement.
//
// `anchor_database_dir` opens the database directory once and anchors it
// (os/anchored_directory.h): every file of the run in it is reached
// through that descriptor, so the directory that was checked is the one
// used, whatever is renamed or relinked meanwhile. It answers whether the
// directory may be used.
//
// When the environment sets TRADEWELL_DATABASE_ROOT, a request's database
// directory must resolve (after ".", "..", symbolic links and "\" taken as a
// separator) to that directory or one below it; it is then opened beneath
// the root along the way checked, and its files beneath it (no link leads
// out of it). A directory that does not resolve is not allowed, and a root
// that does not resolve (an empty one included) allows nothing. The front
// end answers a directory that is not allowed as one that cannot be
// written, before any command runs, so nothing is opened or created in it:
// no table, log, work file or payment file. Without a root every directory
// may be used, and one that cannot be opened holds no file for the run.
//
// `refuse_unwritable_directory` ends the run (base/fatal.h) with "Could not
// write to directory '<dir>'. Might be it is not exists. Please check
// permissions." and status -1: the answer for a directory that cannot be
// written, and for one outside the root.
#pragma once
#include <optional>
#include <string>

namespace shop {

std::optional<std::string> database_root();
bool anchor_database_dir(const std::string& database_dir, const std::optional<std::string>& root);
[[noreturn]] void refuse_unwritable_directory(const std::string& database_dir);

}  // namespace shop
