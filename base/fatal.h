// Fatal errors: the end of a run that cannot go on.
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
#pragma once

using FatalReporter = void (*)(const char* built);
void set_fatal_reporter(FatalReporter reporter);

[[noreturn]] void fatal(const char* text);
[[noreturn]] void fatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void check(bool condition, const char* text);
void checkf(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void install_out_of_memory_handler();
