// The benches' machine-readable figures: `record_result` appends one line
// "bench<tab>case<tab>value<tab>unit" to the file named by the environment
// variable BENCH_RESULTS (bench/run.sh sets it), and does nothing when it is
// unset. The same lines as bench/results.sh writes for the scripts.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline void record_result(const std::string& bench, const std::string& what, double value, const char* unit) {
  const char* path = std::getenv("BENCH_RESULTS");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\t%s\t%.6g\t%s\n", bench.c_str(), what.c_str(), value, unit);
    std::fclose(file);
  }
}
