// PackageArchive: the package archive as the installation unpacks it. It
// lists the archive named by `open` and hands the extraction to unzip.so
// (linked at load time, found beside the program through the run path
// $ORIGIN).
//
// Listing: `open` stores the name and, when the file exists, lists its
// entries from the central directory (installer/unzip/zip_layout.h). A
// damaged archive leaves the list empty and
// answers the error text "Error 1 reading Zip File", or "Error N reading Zip
// file" for N = 2 to 5; a missing file is no error and lists nothing.
//
// `extract`: does nothing while busy. Otherwise it resets the count of
// extracted entries to 0 and both result flags to true, then: a target that
// is not a directory clears `directory_exists`; a target in which no new
// file can be created (probed under a unique name, see
// installer/port/target_directory.h) clears `directory_writable`; in both
// cases unzip.so is not called. Else, when the archive is missing the answer
// is an error text and unzip.so is not called either; otherwise it enters
// the target, calls unzip.so with the settings and keeps the count of
// entries it wrote. Actions 1 to 3 go to `on_progress`, action 4 to
// `on_message` (its text without up to two trailing CR or LF), when set; the
// last message is also kept. The callback answers -1 once `cancel` was
// called during the extraction.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/unzip/zip_layout.h"

namespace installer {

struct ExtractOptions {
  bool dir_names = false;
  bool overwrite = false;
  bool freshen = false;
  bool update = false;
};

class PackageArchive {
 public:
  using ProgressEvent = std::function<void(int action, const std::string& file_name, long long size)>;
  using MessageEvent = std::function<void(int error_code, const std::string& message)>;

  // Plain settings.
  bool verbose = false;
  bool trace = false;
  ExtractOptions options;
  std::string target_dir;
  std::vector<std::string> entry_patterns;  // empty: every entry
  // Entries (shell patterns) written only where nothing stands yet; an
  // existing one is kept and counts as extracted (installer/unzip/unzip.h).
  std::vector<std::string> keep_existing;

  ProgressEvent on_progress;
  MessageEvent on_message;

  // The listing error text, or nothing.
  std::optional<std::string> open(const std::string& archive_path);
  const std::string& path() const { return path_; }
  const std::vector<unzip::Entry>& entries() const { return entries_; }

  // Nothing, or the error the extraction raised.
  std::optional<std::string> extract();
  void cancel() { cancel_ = true; }

  int extracted_count() const { return extracted_count_; }
  bool directory_exists() const { return directory_exists_; }
  bool directory_writable() const { return directory_writable_; }
  const std::string& last_message() const { return last_message_; }

 private:
  // unzip.so's progress callback; its caller field is the component.
  static int progress_callback(const void* progress_record);

  std::string path_;
  std::vector<unzip::Entry> entries_;
  bool busy_ = false;
  bool cancel_ = false;
  int extracted_count_ = 0;
  bool directory_exists_ = true;
  bool directory_writable_ = true;
  std::string last_message_;
};

}  // namespace installer
