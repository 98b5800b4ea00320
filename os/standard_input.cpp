#include "os/standard_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace os {
namespace {

struct HeldInput {
  std::string bytes;
  std::size_t pos = 0;
};

ssize_t held_read(void* cookie, char* out, size_t size) {
  auto* input = static_cast<HeldInput*>(cookie);
  std::size_t n = std::min(size, input->bytes.size() - input->pos);
  std::memcpy(out, input->bytes.data() + input->pos, n);
  input->pos += n;
  return static_cast<ssize_t>(n);
}

int held_close(void*) { return 0; }

// At most `max_bytes` + 1 bytes of standard input, as they came. They are
// read straight into the string, which starts small and doubles: a large
// buffer on the stack would make every run touch its pages.
std::string read_raw(std::size_t max_bytes) {
  std::string bytes(std::min<std::size_t>(4096, max_bytes + 1), '\0');
  std::size_t held = 0;
  while (held <= max_bytes) {
    if (held == bytes.size()) bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    ssize_t n = ::read(STDIN_FILENO, bytes.data() + held, bytes.size() - held);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
  }
  bytes.resize(held);
  return bytes;
}

void drop_carriage_returns_before_line_feeds(std::string& bytes) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    bytes[kept++] = bytes[i];
  }
  bytes.resize(kept);
}

}  // namespace

bool hold_standard_input(std::size_t max_bytes) {
  // The held bytes stay as long as the process, as standard input does.
  static HeldInput input;
  input = HeldInput{read_raw(max_bytes)};
  const bool whole = input.bytes.size() <= max_bytes;
  drop_carriage_returns_before_line_feeds(input.bytes);
  cookie_io_functions_t io{held_read, nullptr, nullptr, held_close};
  std::FILE* stream = ::fopencookie(&input, "r", io);
  if (!stream) return false;
  stdin = stream;
  return whole;
}

}  // namespace os
