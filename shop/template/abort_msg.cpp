/*
 * Prints an ending message to standard output and ends the process with status 0; the printf-style
 * form formats through a fixed 1024-byte buffer first.
 */
#include "shop/template/abort_msg.h"

#include <cstdarg>
#include <cstdio>

#include "os/process.h"

namespace {
constexpr int kMessageBufferSize = 1024;
}  // namespace

void abort_msg(const char* text) {
  std::printf("%s\n", text);
  os::end_process(0);
}

void abort_msgf(const char* format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  abort_msg(text);
}
