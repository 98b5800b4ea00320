// The end of a run: every layer that cannot or need not go on ends the
// process here, never by itself.
//
// `base::end_run` ends the run with `text` and a line feed as the last of
// its answer, and the process with `status`; nothing is logged.
// `base::end_runf` formats the text first (cut to 1023 characters) and ends
// with status 0.
//
// `fatal` writes "ERROR: <text>" and an empty line to standard output, appends
// the same to "error.log" in the working directory, and ends the process with
// status 0. `check` does the same with "ASSERT: <text>" (no empty line on
// standard output) when its condition is false. The built texts live in
// 256-byte buffers: a caller's text longer than about 240 characters is cut.
// Open tables are not closed. Running out of memory anywhere is
// fatal("Not enough memory") once `install_out_of_memory_handler` has run.
//
// A program other than shop (a merchant's tool built on the same layers) may
// take the texts for itself: after `set_fatal_reporter`, the built text goes
// to the reporter instead of standard output and "error.log", and the process
// ends with status 1. The reporter belongs to the process, set once at its
// start: fatal ends come from every layer, on paths that carry no context.
//
// Every end text goes to standard output, after whatever the run wrote there
// before, and standard output is flushed before the process ends
// (os::end_process).
#pragma once
#include <string_view>

namespace base {

[[noreturn]] void end_run(std::string_view text, int status = 0);
[[noreturn]] void end_runf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base

using FatalReporter = void (*)(const char* built);
void set_fatal_reporter(FatalReporter reporter);

[[noreturn]] void fatal(const char* text);
[[noreturn]] void fatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void check(bool condition, const char* text);
void checkf(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void install_out_of_memory_handler();
