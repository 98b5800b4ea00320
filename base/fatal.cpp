#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "os/file.h"
#include "os/process.h"

namespace {

constexpr int kFatalBufferSize = 256;

FatalReporter fatal_reporter = nullptr;

void append_to_error_file(const char* built) {
  if (std::FILE* file = os::open_file("error.log", "a")) {
    std::fprintf(file, "%s\n", built);
    std::fclose(file);
  }
}

[[noreturn]] void end_with(const char* prefix, const char* text, const char* stdout_format) {
  char built[kFatalBufferSize];
  std::snprintf(built, sizeof built, "%s: %s\n", prefix, text);
  if (fatal_reporter) {
    fatal_reporter(built);
    os::end_process(1);
  }
  append_to_error_file(built);
  std::printf(stdout_format, built);
  os::end_process(0);
}

}  // namespace

void set_fatal_reporter(FatalReporter reporter) { fatal_reporter = reporter; }

void fatal(const char* text) { end_with("ERROR", text, "%s\n"); }

void fatalf(const char* format, ...) {
  char text[kFatalBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fatal(text);
}

void check(bool condition, const char* text) {
  if (!condition) end_with("ASSERT", text, "%s");
}

void checkf(bool condition, const char* format, ...) {
  if (condition) return;
  char text[kFatalBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  check(false, text);
}

void install_out_of_memory_handler() {
  std::set_new_handler([] { fatal("Not enough memory"); });
}
