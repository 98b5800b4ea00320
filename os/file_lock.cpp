#include "os/file_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace os {

bool lock_file(std::FILE* stream) {
  int fd = ::fileno(stream);
  if (fd < 0) return false;
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

LockResult try_lock_file_for(std::FILE* stream, int limit_ms) {
  const int fd = ::fileno(stream);
  if (fd < 0) return LockResult::kRefused;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  // flock has no time-out of its own: ask without blocking, and between
  // attempts sleep a little longer each time, up to a small bound so that a
  // waiter notices a release soon.
  std::chrono::microseconds pause(500);
  const std::chrono::microseconds longest_pause(20000);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::kLocked;
    if (errno != EWOULDBLOCK && errno != EINTR) return LockResult::kRefused;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return LockResult::kTimedOut;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, longest_pause);
  }
}

bool resize_file(std::FILE* stream, long size) {
  if (std::fflush(stream) != 0) return false;
  int fd = ::fileno(stream);
  return fd >= 0 && ::ftruncate(fd, size) == 0;
}

}  // namespace os
