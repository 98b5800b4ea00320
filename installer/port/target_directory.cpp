/*
 * Checks whether a directory accepts new files, and changes the process's working directory for a
 * while. can_create_file_in maps the path through os::host_path, then tries probe names until one
 * can be created exclusively. WorkingDirectory keeps a descriptor of the current directory and
 * enters the target through open_trusted_directory. Its destructor returns to the saved
 * descriptor.
 */
#include "installer/port/target_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "installer/port/trusted_path.h"
#include "os/path.h"

namespace installer::port {
namespace {

constexpr int kMaxProbeNames = 1000;

std::string probe_name(const std::string& directory, int attempt) {
  std::string name = directory;
  if (name.empty() || name.back() != '/') name += '/';
  // Attempt 0 gives "~zip.tmp" and attempt 3 gives "~zip3.tmp"; the slash is added only when
  // missing, so "/a/" and "/a" give the same name.
  return name + (attempt == 0 ? "~zip.tmp" : "~zip" + std::to_string(attempt) + ".tmp");
}

}  // namespace

bool can_create_file_in(std::string_view directory) {
  std::optional<std::string> host = os::host_path(directory);
  if (!host || host->empty()) return false;
  for (int attempt = 0; attempt < kMaxProbeNames; ++attempt) {
    std::string name = probe_name(*host, attempt);
    if (name.size() > os::kPathMaxChars) return false;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(name.c_str());
      return true;
    }
    // Only a name that already exists moves on to the next attempt; any other error, such as a
    // denied write, answers false at once.
    if (errno != EEXIST) return false;
  }
  return false;
}

WorkingDirectory::WorkingDirectory(std::string_view path)
    : previous_fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  std::optional<std::string> host = os::host_path(path);
  if (previous_fd_ < 0 || !host || host->empty()) {
    refusal_ = std::string(path) + ": no directory to enter";
    return;
  }
  TrustedOpen target = open_trusted_directory(*host);
  entered_ = target && ::fchdir(target.fd.get()) == 0;
  if (!entered_) refusal_ = target ? target.path + ": " + std::strerror(errno) : target.refusal;
}

WorkingDirectory::~WorkingDirectory() {
  if (previous_fd_ < 0) return;
  if (entered_ && fchdir(previous_fd_) != 0) {
    // The previous directory is gone; the process keeps the target as its
    // working directory, which holds nothing it depends on.
  }
  ::close(previous_fd_);
}

}  // namespace installer::port
