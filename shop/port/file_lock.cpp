/*
 * Locks and resizes files through the descriptors under stdio streams, using flock and ftruncate.
 */
#include "shop/port/file_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace port {

bool lock_file(std::FILE* stream) {
  int fd = ::fileno(stream);
  if (fd < 0) return false;
  // A signal that interrupts the wait retries the lock; any other error gives up.
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool resize_file(std::FILE* stream, long size) {
  // Flushing first keeps buffered writes from landing after the truncation.
  if (std::fflush(stream) != 0) return false;
  int fd = ::fileno(stream);
  return fd >= 0 && ::ftruncate(fd, size) == 0;
}

}  // namespace port
