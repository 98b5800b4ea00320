#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "os/file.h"
#include "os/process.h"

namespace {

constexpr int kFatalBufferSize = 256;
constexpr int kEndTextBufferSize = 1024;

FatalReporter fatal_reporter = nullptr;

void append_to_error_file(const char* built) {
  if (std::FILE* file = os::open_file("error.log", "a")) {
    std::fprintf(file, "%s\n", built);
    std::fclose(file);
  }
}

// The last text of the answer. Nothing here allocates: running out of
// memory ends the run this way too.
void write_last_text(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A fatal error's text is "<prefix>: <text>" and a line end; the answer shows
// it with `answer_end` after it.
[[noreturn]] void end_with_error(const char* prefix, const char* text, std::string_view answer_end) {
  char built[kFatalBufferSize];
  std::snprintf(built, sizeof built, "%s: %s\n", prefix, text);
  if (fatal_reporter) {
    fatal_reporter(built);
    os::end_process(1);
  }
  append_to_error_file(built);
  write_last_text(built);
  write_last_text(answer_end);
  os::end_process(0);
}

}  // namespace

void set_fatal_reporter(FatalReporter reporter) { fatal_reporter = reporter; }

void fatal(const char* text) { end_with_error("ERROR", text, "\n"); }

void fatalf(const char* format, ...) {
  char text[kFatalBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fatal(text);
}

void check(bool condition, const char* text) {
  if (!condition) end_with_error("ASSERT", text, "");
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

namespace base {

void end_run(std::string_view text, int status) {
  write_last_text(text);
  write_last_text("\n");
  os::end_process(status);
}

void end_runf(const char* format, ...) {
  char text[kEndTextBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  end_run(text);
}

}  // namespace base
