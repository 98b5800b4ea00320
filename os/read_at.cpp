/*
 * Reads through the stream's descriptor with pread, so the stream's own position is left alone.
 */
#include "os/read_at.h"

#include <unistd.h>

#include <cerrno>

namespace os {

long long read_at(std::FILE* file, long long offset, char* buffer, std::size_t size) {
  // A negative offset is refused before anything is flushed.
  if (offset < 0 || std::fflush(file) != 0) return -1;
  int fd = ::fileno(file);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // 0 is the end of the file, which returns a short count.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace os
