// What every fuzz target shares: runs of the program's code in one process.
//
// `start_fuzzing` (called first for each input; it acts once) sends standard
// output to /dev/null, makes a scratch directory that the process removes
// when it exits, and takes every end of a run for itself: fatal errors,
// checks and the other ends (base/fatal.h) all go through os::end_process,
// whose handler here throws
// `RunEnded`. An exception, not longjmp: it unwinds the run's frames, so
// their destructors free what they hold and the leak checker sees only real
// leaks. `run_once` runs one input's work and treats such an end as a normal
// end of that input.
//
// `scratch_directory` is that directory, ending in "/"; `empty_directory`
// removes everything in a directory below it, so each input starts afresh.
// `memory_stream` is a read-only stream over a copy of the bytes, good until
// the next call; the caller closes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct RunEnded {
  int status;
};

void start_fuzzing();
void run_once(const std::function<void()>& work);
const std::string& scratch_directory();
void empty_directory(const std::string& path);
std::FILE* memory_stream(const std::uint8_t* data, std::size_t size);
