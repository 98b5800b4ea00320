/*
 * Implements unzip_extract: it checks the call record, opens and lists the archive, and refuses it
 * when the declared sizes pass the expansion bound. It then writes each selected entry, in
 * central-directory order, through a TargetTree rooted at the working directory. Progress wraps
 * the caller's callback and latches a cancel, which ends the loop once the entry in hand is
 * dropped. write_entry checks the name and the keep patterns and makes directories, while
 * write_file streams unpacked bytes into a NewFile and commits it only after a clean unpack.
 * Directory modes are applied once, after the loop, however the loop ended.
 */
#include "installer/unzip/unzip.h"

#include <fnmatch.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "installer/unzip/archive_file.h"
#include "installer/unzip/entry_data.h"
#include "installer/unzip/entry_name.h"
#include "installer/unzip/target_tree.h"

// The C entry points stand outside the library's namespace.
namespace unzip = installer::unzip;

namespace {

// Hands progress to the caller's callback and remembers a cancel.
class Progress {
 public:
  // Only a reference is kept, so the call record must outlive the Progress; here both live for one
  // unzip_extract.
  explicit Progress(const UnzipCall& call) : call_(call) {}

  bool cancelled() const { return cancelled_; }
  bool send(int32_t action, int32_t error_code, long long size, const std::string& text) {
    // Without a callback, nothing can cancel, so the result is true. After a cancel, the result is
    // false and the callback is not called again.
    if (call_.callback == nullptr || cancelled_) return !cancelled_;
    UnzipProgress record{};
    record.window = call_.window;
    record.caller = call_.caller;
    record.action = action;
    record.error_code = error_code;
    record.size = static_cast<int32_t>(size);
    // snprintf cuts the text to kUnzipTextSize - 1 bytes and always zero-terminates it.
    std::snprintf(record.text, sizeof record.text, "%s", text.c_str());
    // Only kUnzipCancel (-1) cancels; any other answer goes on.
    if (call_.callback(&record) == kUnzipCancel) cancelled_ = true;
    return !cancelled_;
  }
  // The result of send is dropped here, but a cancel answered to a message is still latched and
  // seen through cancelled().
  void message(int32_t error_code, const std::string& text) { send(kUnzipMessage, error_code, 0, text); }

 private:
  const UnzipCall& call_;
  bool cancelled_ = false;
};

bool patterns_given(int32_t count, const char* const* patterns) {
  // A count of 0 needs no array, and a negative count is refused; a count of 1 with a null array
  // is refused too.
  return count >= 0 && (count == 0 || patterns != nullptr);
}

bool call_is_supported(const UnzipCall& call) {
  // update and freshen must be exactly kUnzipFalse, so any nonzero value is refused.
  return call.version == kUnzipVersion && call.structure_check == kUnzipStructureCheck &&
         call.archive_name != nullptr && call.update == kUnzipFalse && call.freshen == kUnzipFalse &&
         patterns_given(call.pattern_count, call.patterns) && patterns_given(call.keep_count, call.keep_patterns);
}

bool matches_one(int32_t count, const char* const* patterns, const std::string& name) {
  for (int32_t i = 0; i < count; ++i)
    if (patterns[i] != nullptr && fnmatch(patterns[i], name.c_str(), 0) == 0) return true;
  return false;
}

bool selected(const UnzipCall& call, const std::string& name) {
  return call.pattern_count == 0 || matches_one(call.pattern_count, call.patterns, name);
}

// The declared sizes of every entry against the bound of unzip.h.
bool declared_sizes_fit(const unzip::Listing& listing, long long archive_size) {
  // Each size fits 32 bits and there are at most 65535 entries, so the sum in unsigned long long
  // cannot overflow.
  unsigned long long declared = 0;
  for (const unzip::Entry& entry : listing.entries) declared += entry.size;
  // A 1 MiB archive may declare 104857600 + 16777216 = 121634816 bytes in all.
  return declared <= static_cast<unsigned long long>(archive_size) * kUnzipMaxExpansion + kUnzipExpansionSlack;
}

// Writes one file entry; true when it was renamed into place.
bool write_file(const unzip::ArchiveBytes& archive, const unzip::Entry& entry, const unzip::Components& path,
                const UnzipCall& call, unzip::TargetTree& tree, Progress& progress) {
  std::optional<unzip::NewFile> file;
  // Any nonzero overwrite counts as true.
  switch (tree.begin_file(path, call.overwrite != kUnzipFalse, file)) {
    case unzip::TargetResult::ok:
      break;
    // exists is silent: the entry gets no message and is not counted.
    case unzip::TargetResult::exists:
      return false;
    case unzip::TargetResult::refused:
      progress.message(kUnzipNameRefused, "refused (a link or a file where a directory belongs): " + entry.name);
      return false;
    case unzip::TargetResult::failed:
      progress.message(kUnzipWriteFailed, "cannot create " + entry.name);
      return false;
  }
  bool disk_refused = false;
  long long written = 0;
  // The sink returns false to stop the unpack, either when the disk refuses bytes or when the
  // callback has cancelled.
  unzip::UnpackResult result = unzip::unpack_entry(archive, entry, [&](const unsigned char* bytes, std::size_t count) {
    if (!file->write(bytes, count)) {
      disk_refused = true;
      return false;
    }
    written += static_cast<long long>(count);
    // After a cancel, send returns false and the unpack stops; the uncommitted file is then
    // dropped when `file` goes out of scope.
    return progress.send(kUnzipEntryProgress, 0, written, entry.name);
  });
  if (result == unzip::UnpackResult::data_bad) {
    progress.message(kUnzipDataBad, "bad data, a CRC error or more bytes than declared: " + entry.name);
    return false;
  }
  if (disk_refused) {
    progress.message(kUnzipWriteFailed, "write error (disk full?): " + entry.name);
    return false;
  }
  // Any other result than ok ends here without a message, and the file is never committed.
  if (result != unzip::UnpackResult::ok) return false;
  // unix_mode() is 0 for an entry made on a non-Unix host, so that entry gets 0644 less the umask.
  std::uint32_t mode = entry.unix_mode() != 0 ? entry.unix_mode() : tree.default_file_mode();
  if (!file->commit(mode)) {
    progress.message(kUnzipWriteFailed, "cannot write " + entry.name);
    return false;
  }
  return true;
}

bool write_entry(const unzip::ArchiveBytes& archive, const unzip::Entry& entry, const UnzipCall& call,
                 unzip::TargetTree& tree, Progress& progress) {
  std::optional<unzip::Components> path = unzip::split_entry_name(entry.name);
  // A symbolic-link entry is refused even when its name is acceptable.
  if (!path || entry.is_symbolic_link()) {
    progress.message(kUnzipNameRefused, "refused (outside the target or a link): " + entry.name);
    return false;
  }
  if (call.directories == kUnzipFalse) {
    if (entry.is_directory()) return false;
    // Only the last component is kept, so "a/b/c.txt" is written as "c.txt", and entries that
    // share a last name land on the same place.
    path = unzip::Components{path->back()};
  }
  // The keep patterns are matched against the archive name, but occupied checks the path that
  // would be written; a kept entry counts as done without being written.
  if (matches_one(call.keep_count, call.keep_patterns, entry.name) && tree.occupied(*path)) return true;
  if (entry.is_directory()) {
    unzip::TargetResult made = tree.make_directory(*path);
    if (made != unzip::TargetResult::ok) {
      progress.message(made == unzip::TargetResult::refused ? kUnzipNameRefused : kUnzipWriteFailed,
                       "cannot create directory " + entry.name);
      return false;
    }
    // The mode is only queued, so a read-only directory entry cannot block the entries written
    // after it.
    if (entry.unix_mode() != 0) tree.set_directory_mode(*path, entry.unix_mode());
    return true;
  }
  return write_file(archive, entry, *path, call, tree, progress);
}

}  // namespace

extern "C" int32_t unzip_extract(const UnzipCall* call) {
  // With no record there is no callback to tell, so the call only returns 0.
  if (call == nullptr) return 0;
  Progress progress(*call);
  if (!call_is_supported(*call)) {
    progress.message(kUnzipArchiveUnreadable, "unsupported call");
    return 0;
  }
  std::unique_ptr<unzip::ArchiveFile> archive = unzip::ArchiveFile::open(call->archive_name);
  if (!archive) {
    progress.message(kUnzipArchiveUnreadable, std::string("cannot open ") + call->archive_name);
    return 0;
  }
  unzip::Listing listing = unzip::list_archive(*archive);
  if (listing.error != 0) {
    progress.message(kUnzipArchiveUnreadable, "damaged archive (error " + std::to_string(listing.error) + ")");
    return 0;
  }
  // This check runs before the target is opened, so a refused archive creates nothing.
  if (!declared_sizes_fit(listing, archive->size())) {
    progress.message(kUnzipTooLarge, "the entries declare more than " + std::to_string(kUnzipMaxExpansion) +
                                         " times the archive's size: not unpacked");
    return 0;
  }
  unzip::TargetTree tree;
  if (!tree.usable()) {
    progress.message(kUnzipWriteFailed, "cannot open the target directory");
    return 0;
  }
  int32_t written = 0;
  for (const unzip::Entry& entry : listing.entries) {
    if (!selected(*call, entry.name)) continue;
    // A cancel answered to the start record stops the loop before the entry is touched.
    if (!progress.send(kUnzipEntryStarts, 0, entry.size, entry.name)) break;
    bool done = write_entry(*archive, entry, *call, tree, progress);
    // A cancel answered while the entry was in hand ends the loop before the entry is counted or
    // its end record is sent.
    if (progress.cancelled()) break;
    if (done) ++written;
    if (!progress.send(kUnzipEntryEnds, 0, entry.size, entry.name)) break;
  }
  // This runs on every way out of the loop, a cancel included.
  tree.apply_directory_modes();
  return written;
}
