/*
 * Replaces a target file through os::FileReplacement inside a directory opened by
 * open_trusted_directory, and hands the caller a stdio stream on a duplicate of the temporary
 * file's descriptor. begin creates the temporary file with mode 0600 and then gives it the
 * requested mode or the current target's rights. commit flushes and closes the stream before
 * committing, and on any failure the replacement is reset. replace_with_copy builds on this to
 * install a copy of a regular source file.
 */
#include "installer/port/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "installer/port/file_copy.h"
#include "installer/port/trusted_path.h"
#include "os/path.h"

namespace installer::port {
namespace {

// The existing target's owner, permissions and access ACL carried over.
bool take_over_rights(int directory_fd, const std::string& name, int fd) {
  // O_NOFOLLOW keeps a link at the target's name from lending its rights, and O_NONBLOCK keeps a
  // FIFO there from blocking the open.
  FileDescriptor existing(
      ::openat(directory_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  // With no regular file to copy from, the new file gets 0644.
  if (!existing.valid() || ::fstat(existing.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return ::fchmod(fd, 0644) == 0;
  return copy_rights(existing.get(), fd);
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(std::string_view target, std::optional<unsigned> mode) {
  std::optional<std::string> host_target = os::host_path(target);
  if (!host_target) return std::nullopt;
  std::string::size_type slash = host_target->find_last_of('/');
  std::string name = slash == std::string::npos ? *host_target : host_target->substr(slash + 1);
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : host_target->substr(0, slash);
  // The name must be a real entry: "/srv/" gives an empty name, and "." or ".." would name a
  // directory.
  if (name.empty() || name == "." || name == "..") return std::nullopt;

  TrustedOpen opened = open_trusted_directory(directory);
  if (!opened) return std::nullopt;
  // The temporary file starts as 0600, so it is never readable by others before its final rights
  // are set on the next line.
  std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(opened.fd.get(), name, 0600);
  if (!replacement) return std::nullopt;
  const int fd = replacement->descriptor();
  bool rights = mode ? ::fchmod(fd, *mode) == 0 : take_over_rights(opened.fd.get(), name, fd);
  // A duplicate descriptor lets fclose close the stream without closing the descriptor that the
  // replacement still holds.
  FileDescriptor stream_fd(rights ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
  std::FILE* stream = stream_fd.valid() ? ::fdopen(stream_fd.get(), "wb") : nullptr;
  if (stream == nullptr) return std::nullopt;
  // From here on the stream owns the duplicate. If fdopen fails, stream_fd closes it on return
  // instead.
  stream_fd.release();
  std::string temporary_path = (opened.path == "/" ? "" : opened.path) + "/" + replacement->temporary_name();
  return FileReplacement(stream, std::move(*replacement), std::move(temporary_path));
}

FileReplacement::FileReplacement(std::FILE* stream, os::FileReplacement replacement, std::string temporary_path)
    : stream_(stream), replacement_(std::move(replacement)), temporary_path_(std::move(temporary_path)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      replacement_(std::move(other.replacement_)),
      temporary_path_(std::move(other.temporary_path_)) {
  // An optional that has been moved from stays engaged, so it is reset to make commit on the
  // moved-from object answer false.
  other.replacement_.reset();
}

FileReplacement::~FileReplacement() {
  // An uncommitted replacement closes its stream here, and replacement_ goes with the object.
  if (stream_ != nullptr) std::fclose(stream_);
}

bool FileReplacement::commit() {
  if (stream_ == nullptr || !replacement_) return false;
  // Errors that stdio buffered from earlier writes surface only at flush or through ferror, so
  // both are checked before the rename.
  bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  bool closed = std::fclose(std::exchange(stream_, nullptr)) == 0;
  bool committed = written && closed && replacement_->commit();
  replacement_.reset();  // removes the new file when it was not renamed
  return committed;
}

bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode) {
  std::optional<std::string> host_source = os::host_path(source);
  if (!host_source) return false;
  // O_NONBLOCK keeps a FIFO at the source from blocking before the regular-file check rejects it.
  TrustedOpen input = open_in_trusted_directory(*host_source, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat status {};
  if (!input || ::fstat(input.fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::optional<FileReplacement> copy = FileReplacement::begin(target, mode);
  // The bytes are written to the stream's descriptor directly, bypassing stdio. Because nothing
  // went through the stream's buffer, the flush in commit has nothing to add.
  if (!copy || !copy_bytes(input.fd.get(), ::fileno(copy->stream()))) return false;
  return copy->commit();
}

}  // namespace installer::port
