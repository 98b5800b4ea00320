// Work files of the encryption: pgptemp.$00 to pgptemp.$99 in the work
// directory (the database directory, which ends in a path separator).
//
// `create_work_file` takes the lowest free number and creates that file at
// once, exclusively and readable by the owner only, and claims it for the
// run (os/file_claim.h); it returns the name and the file opened for
// reading and writing, in text or binary mode. A name is free when nothing
// has it, or when a killed run left its work file there: a file that no live
// run claims and that looks like a work file (a private regular file of ours)
// is overwritten and removed, and the name is used. Anything else under a
// name, a live run's file, another's file or a link, is skipped and never
// written. At most 8 work files exist at a time. When none can be made the
// result holds no file but the text that tells why, for the answer:
// "tempfile: cannot find unique name" when all 100 names are taken, "Cannot
// create temporary file '<name>'" when the file cannot be created, each with
// its line end; beyond 8 the text is empty and "Out of temporary files" goes
// to standard error, for whoever runs the program rather than the customer.
//
// `remove_work_file` overwrites the file's contents with zeros and removes
// it; the caller has closed it. Work files still there when the process ends
// through exit (a fatal error included) are removed the same way; when a
// signal ends it, they are removed and overwritten (os/signal_cleanup.h).
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

constexpr int kMaxWorkFiles = 8;

struct WorkFile {
  std::string name;
  std::FILE* file = nullptr;
};

struct NewWorkFile {
  std::optional<WorkFile> file;
  std::string refusal;  // why there is no file
};

NewWorkFile create_work_file(std::string_view work_dir, bool text);
void remove_work_file(const std::string& name);

}  // namespace shop
