/*
 * Loops over getrandom until the buffer is full.
 */
#include "os/random.h"

#include <sys/random.h>

#include <cerrno>

namespace os {

bool system_random(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    // getrandom may give fewer bytes than asked; the loop goes on from where it stopped.
    ssize_t n = ::getrandom(bytes, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace os
