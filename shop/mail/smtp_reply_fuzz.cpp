// Fuzz target: what a mail server answers. The bytes arrive on a local
// socket pair whose far end is then closed, and are read as replies until
// the connection ends.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/harness.h"
#include "shop/mail/connection.h"

namespace shop {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  if (size > 65536) return 0;  // what the socket buffers hold at once
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  int buffer = static_cast<int>(size) + 4096;
  ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  if (size > 0 && ::write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(ends[1]);
  run_once([&] {
    for (int replies = 0; replies <= static_cast<int>(size); ++replies) {
      SmtpReply reply = read_reply(ends[0], 1);
      reply_accepted(reply, "23");
      if (reply.end != ReplyEnd::kComplete) break;
    }
  });
  ::close(ends[0]);
  return 0;
}

}  // namespace shop
