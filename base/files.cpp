/*
 * Completes file names with a default extension, opens them or ends the run, and builds the
 * time-and-process id.
 */
#include "base/files.h"

#include "base/fatal.h"
#include "os/file.h"
#include "os/process.h"

namespace base {

std::string completed_name(std::string_view path, std::string_view extension) {
  std::string name(path);
  // Only a point after the last separator marks an extension: "my.dir/items" finds "/" and gets
  // ".dbf" appended.
  std::size_t mark = name.find_last_of("./\\");
  if (mark != std::string::npos && name[mark] == '.') name.resize(mark);
  name.append(extension);
  return name;
}

std::FILE* open_file(std::string_view path, std::string_view extension, const char* mode) {
  const std::string name = completed_name(path, extension);
  std::FILE* file = os::open_file(name, mode);
  // fatalf never returns, so a null stream is never handed back.
  if (!file) fatalf("Couldn't create/open file %s with mode %s", name.c_str(), mode);
  return file;
}

std::string make_txn_id() {
  std::tm utc = os::utc_time(os::now());
  char id[64];
  std::snprintf(id, sizeof id, "%02d%02d%02d%02d%02d%05ld", utc.tm_year, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                utc.tm_min, os::process_id());
  return id;
}

}  // namespace base
