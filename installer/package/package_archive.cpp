/*
 * Lists a zip archive's entries and runs an extraction through the unzip library, passing its
 * progress on to the caller's handlers. `open` records the path and keeps either the listing or a
 * formatted error text. `extract` reopens that stored path later, so it relies on `open` having
 * run first. Settings held in public fields are copied into an UnzipCall, and the library calls
 * back into the static progress_callback. That callback finds the object through the call's caller
 * pointer and reads cancel_ to decide whether to stop. busy_ and cancel_ are reset at the end of
 * each extraction that gets past the busy check.
 */
#include "installer/package/package_archive.h"

#include <cstring>

#include "installer/port/target_directory.h"
#include "installer/unzip/archive_file.h"
#include "installer/unzip/unzip.h"

namespace installer {
namespace {

// Any other code is formatted as it stands, so error 3 gives "Error 3 reading Zip file".
std::string listing_error_text(int error) {
  if (error == 1) return "Error 1 reading Zip File";  // the one with a capital F
  return "Error " + std::to_string(error) + " reading Zip file";
}

std::string without_line_ends(const char* text) {
  std::string message = text;
  // At most two line-end characters go, so "done\r\n" becomes "done" while "done\n\n\n" keeps one
  // "\n".
  for (int i = 0; i < 2 && !message.empty() && (message.back() == '\r' || message.back() == '\n'); ++i)
    message.pop_back();
  return message;
}

int32_t flag(bool value) { return value ? kUnzipTrue : kUnzipFalse; }

std::vector<const char*> texts_of(const std::vector<std::string>& strings) {
  std::vector<const char*> texts;
  for (const std::string& text : strings) texts.push_back(text.c_str());
  return texts;
}

}  // namespace

std::optional<std::string> PackageArchive::open(const std::string& archive_path) {
  // The path is stored even when the file can't be opened, so a later `extract` reports "Can't
  // open" with it; clearing entries first means a missing or damaged archive never shows the
  // previous listing.
  path_ = archive_path;
  entries_.clear();
  std::unique_ptr<unzip::ArchiveFile> archive = unzip::ArchiveFile::open(archive_path.c_str());
  // A missing file is not an error: no text and an empty listing.
  if (!archive) return std::nullopt;
  unzip::Listing listing = unzip::list_archive(*archive);
  if (listing.error != 0) return listing_error_text(listing.error);
  entries_ = std::move(listing.entries);
  return std::nullopt;
}

int PackageArchive::progress_callback(const void* progress_record) {
  const auto* progress = static_cast<const UnzipProgress*>(progress_record);
  auto* self = static_cast<PackageArchive*>(progress->caller);
  if (progress->action == kUnzipMessage) {
    self->last_message_ = without_line_ends(progress->text);
    if (self->on_message) self->on_message(progress->error_code, self->last_message_);
  } else if (self->on_progress) {
    self->on_progress(progress->action, progress->text, progress->size);
  }
  // Once cancel() was called, every later event answers kUnzipCancel, message events included.
  return self->cancel_ ? kUnzipCancel : 0;
}

std::optional<std::string> PackageArchive::extract() {
  // A nested call, for example from a handler during an extraction, returns nothing and changes no
  // state.
  if (busy_) return std::nullopt;
  busy_ = true;
  cancel_ = false;
  extracted_count_ = 0;
  directory_exists_ = true;
  directory_writable_ = true;
  last_message_.clear();
  std::optional<std::string> error;
  // The checks run in order and the first failing one decides; the two directory failures set only
  // their flag and give no error text.
  if (!port::is_directory(target_dir)) {
    directory_exists_ = false;
  } else if (!port::can_create_file_in(target_dir)) {
    directory_writable_ = false;
  } else if (!unzip::ArchiveFile::open(path_.c_str())) {
    error = "Can't open " + path_;
  } else {
    // These arrays hold pointers into the strings of entry_patterns and keep_existing, which must
    // stay unchanged until unzip_extract returns; entry_patterns is cleared only afterwards.
    std::vector<const char*> patterns = texts_of(entry_patterns);
    std::vector<const char*> keep_patterns = texts_of(keep_existing);
    UnzipCall call{};
    call.caller = this;
    call.version = kUnzipVersion;
    // A capture-less lambda converts to a plain function pointer and forwards to the static
    // member.
    call.callback = [](const UnzipProgress* progress) -> int32_t { return progress_callback(progress); };
    call.trace = flag(trace);
    call.flag = kUnzipTrue;
    call.verbose = flag(verbose || trace);
    call.update = flag(options.update);
    // update wins over freshen: freshen is passed only when update is off.
    call.freshen = flag(options.freshen && !options.update);
    call.directories = flag(options.dir_names);
    call.overwrite = flag(options.overwrite);
    call.pattern_count = static_cast<int32_t>(patterns.size());
    call.archive_name = path_.c_str();
    call.structure_check = kUnzipStructureCheck;
    call.patterns = patterns.data();
    call.keep_count = static_cast<int32_t>(keep_patterns.size());
    call.keep_patterns = keep_patterns.data();
    // Entries are written relative to the working directory this object enters, so extraction runs
    // only while it is in scope.
    port::WorkingDirectory target(target_dir);
    if (!target.entered())
      error = "Can't enter " + target_dir;
    else
      extracted_count_ = unzip_extract(&call);
  }
  // Cleared after every extraction that started, even a failed one, so the next run takes every
  // entry unless patterns are set again; keep_existing is left as it is.
  entry_patterns.clear();
  cancel_ = false;
  busy_ = false;
  return error;
}

}  // namespace installer
