// Work files of the encryption: pgptemp.$00 to pgptemp.$99 in the work
// directory (the database directory, which ends in a path separator).
//
// `create_work_file` takes the lowest free number and creates that file at
// once, exclusively (an existing name, file or link, is skipped and never
// opened) and readable by the owner only; it returns the name and the file
// opened for reading and writing, in text or binary mode. At most 8 work
// files exist at a time. When none can be made it prints why and ends the
// run with status 0: "Out of temporary files" (on standard error) beyond 8,
// "tempfile: cannot find unique name" when all 100 names are taken, "Cannot
// create temporary file '<name>'" when the file cannot be created.
//
// `remove_work_file` overwrites the file's contents with zeros and removes
// it; the caller has closed it. Work files still there when the process ends
// through exit (a fatal error included) are removed the same way.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace pgp {

constexpr int kMaxWorkFiles = 8;

struct WorkFile {
  std::string name;
  std::FILE* file = nullptr;
};

WorkFile create_work_file(std::string_view work_dir, bool text);
void remove_work_file(const std::string& name);

}  // namespace pgp
