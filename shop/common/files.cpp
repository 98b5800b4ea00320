/*
 * Opens files after giving their names a fixed extension, and remembers the last completed name so
 * that a failure report can name the file actually tried. Also builds transaction ids from the UTC
 * time and the process id.
 */
#include "shop/common/files.h"

#include "shop/common/fatal.h"
#include "shop/port/file.h"
#include "shop/port/process.h"

namespace {

// Set by every `open_with_ext` call before the file is opened, so it still holds the name when
// opening fails.
std::string last_completed_name;

}  // namespace

std::FILE* open_with_ext(std::string_view path, std::string_view extension, const char* mode) {
  std::string name(path);
  // Only a dot after the last '/' or '\\' starts an extension: "stock.old" becomes "stock.dbf",
  // but "my.dir/items" becomes "my.dir/items.dbf".
  std::size_t mark = name.find_last_of("./\\");
  if (mark != std::string::npos && name[mark] == '.') name.resize(mark);
  name.append(extension);
  last_completed_name = name;
  return port::open_file(name, mode);
}

std::FILE* open_file(std::string_view path, std::string_view extension, const char* mode) {
  std::FILE* file = open_with_ext(path, extension, mode);
  if (!file) fatalf("Couldn't create/open file %s with mode %s", last_completed_name.c_str(), mode);
  return file;
}

const std::string& completed_file_name() { return last_completed_name; }

std::string make_txn_id() {
  std::tm utc = port::utc_time(port::now());
  char id[64];
  // Years since 1900 give three digits (126 in 2026), so the id has no fixed width. The process id
  // is padded to at least five digits.
  std::snprintf(id, sizeof id, "%02d%02d%02d%02d%02d%05ld", utc.tm_year, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, port::process_id());
  return id;
}
