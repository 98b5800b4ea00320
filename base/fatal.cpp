/*
 * Carries every end of a run down one path. Errors and failed checks are formatted into fixed
 * buffers and logged to error.log unless a reporter is set. Errors and answers alike then reach
 * end_with, which hands the text to the process-wide reporter or writes it to standard output, and
 * then ends the process.
 */
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "os/file.h"
#include "os/process.h"

namespace {

constexpr int kErrorTextBufferSize = 256;
constexpr int kEndTextBufferSize = 1024;
constexpr int kReportedErrorStatus = 1;

base::EndReporter end_reporter = nullptr;

void append_to_error_file(const char* text) {
  // A log file that cannot be opened is skipped, and the run still ends.
  if (std::FILE* file = os::open_file("error.log", "a")) {
    std::fprintf(file, "%s\n", text);
    std::fclose(file);
  }
}

// Nothing on the way out allocates: running out of memory ends the run too.
void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The one way out. `text` is the end's text; standard output shows
// `answer_end` after it.
[[noreturn]] void end_with(base::EndKind kind, std::string_view text, std::string_view answer_end, int status) {
  if (end_reporter) {
    end_reporter(kind, text);
    // A reported error ends with status 1 whatever status was passed. The reporter gets the text
    // without answer_end.
    os::end_process(kind == base::EndKind::kError ? kReportedErrorStatus : status);
  }
  write_out(text);
  write_out(answer_end);
  os::end_process(status);
}

[[noreturn]] void end_with_error(const char* prefix, const char* text, std::string_view answer_end) {
  char built[kErrorTextBufferSize];
  // The built text is cut to 255 characters, and a cut drops its trailing line feed as well.
  std::snprintf(built, sizeof built, "%s: %s\n", prefix, text);
  if (!end_reporter) append_to_error_file(built);
  end_with(base::EndKind::kError, built, answer_end, 0);
}

}  // namespace

namespace base {

void set_end_reporter(EndReporter reporter) { end_reporter = reporter; }

void end_run(std::string_view text, int status) { end_with(EndKind::kAnswer, text, "\n", status); }

void end_runf(const char* format, ...) {
  char text[kEndTextBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  end_run(text);
}

}  // namespace base

void fatal(const char* text) { end_with_error("ERROR", text, "\n"); }

void fatalf(const char* format, ...) {
  char text[kErrorTextBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fatal(text);
}

void check(bool condition, const char* text) {
  // An assertion has no answer_end, so it shows a single line end where fatal shows two.
  if (!condition) end_with_error("ASSERT", text, "");
}

void checkf(bool condition, const char* format, ...) {
  if (condition) return;
  char text[kErrorTextBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  check(false, text);
}

void install_out_of_memory_handler() {
  // fatal never returns, so the allocation that failed is never retried.
  std::set_new_handler([] { fatal("Not enough memory"); });
}
