// The end of a run: every layer that cannot or need not go on ends the
// process here, never by itself, through one path.
//
// `fatal` ends with the error text "ERROR: <text>" and a line end, `check`
// with "ASSERT: <text>" and a line end when its condition is false. Without
// a reporter (as in the shop) the error text is appended, with an empty line,
// to "error.log" in the working directory, standard output gets it (`fatal`
// adds an empty line there too) and the process ends with status 0. The
// error texts live in 256-byte buffers: a caller's text longer than about 240
// characters is cut. Open tables are not closed. Running out of memory
// anywhere is fatal("Not enough memory") once `install_out_of_memory_handler`
// has run.
//
// `base::end_run` ends the run with `text` and a line feed as the last of
// its answer, and the process with `status`; nothing is logged.
// `base::end_runf` formats the text first (cut to 1023 characters) and ends
// with status 0. Without a reporter the text goes to standard output.
//
// Standard output gets an end's text after whatever the run wrote there
// before, and is flushed before the process ends (os::end_process).
//
// A program other than the shop (a merchant's tool built on the same layers,
// a fuzz target) may take the ends for itself: after `base::set_end_reporter`
// the reporter gets each end's text, with its kind (an error's text with its
// line end, an answer's without the line feed), instead of standard output
// and "error.log"; the process ends after it with status 1 after an error, or
// with the status `end_run` was given. The reporter belongs to the
// process, set once at its start: ends come from every layer, on paths that
// carry no context.
#pragma once
#include <string_view>

namespace base {

enum class EndKind { kError, kAnswer };
using EndReporter = void (*)(EndKind kind, std::string_view text);
void set_end_reporter(EndReporter reporter);

[[noreturn]] void end_run(std::string_view text, int status = 0);
[[noreturn]] void end_runf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base

[[noreturn]] void fatal(const char* text);
[[noreturn]] void fatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void check(bool condition, const char* text);
void checkf(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void install_out_of_memory_handler();
