/*
 * Pushes written data to disk: sync_descriptor repeats fsync while it is interrupted, sync_file
 * first empties the stdio buffer into the descriptor, and sync_directory opens the directory
 * through locate and syncs that descriptor.
 */
#include "os/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "os/anchored_directory.h"

namespace os {

bool sync_descriptor(int fd) {
  while (::fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool sync_file(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  int fd = ::fileno(stream);
  // A stream without a descriptor gives false.
  return fd >= 0 && sync_descriptor(fd);
}

bool sync_directory(std::string_view path) {
  // An empty directory joined to a file name means the working directory.
  const std::optional<Location> location = locate(path.empty() ? std::string_view(".") : path);
  if (!location) return false;
  int fd = location->open(O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool synced = sync_descriptor(fd);
  // The descriptor is closed even after a failed sync, and a failed close also counts as failure.
  return ::close(fd) == 0 && synced;
}

}  // namespace os
