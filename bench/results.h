// The benches' machine-readable figures: `record_result` appends one line
// "bench<tab>case<tab>value<tab>unit" to the file named by the environment
// variable BENCH_RESULTS (bench/run.sh sets it), and does nothing when it is
// unset. The same lines as bench/results.sh writes for the scripts. The value
// is written with six significant digits or, given `decimals`, as "%.*f"
// writes it, so that a figure a bench prints that way is recorded as printed.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline void record_result_text(const std::string& bench, const std::string& what, const char* value, const char* unit) {
  const char* path = std::getenv("BENCH_RESULTS");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\t%s\t%s\t%s\n", bench.c_str(), what.c_str(), value, unit);
    std::fclose(file);
  }
}

inline void record_result(const std::string& bench, const std::string& what, double value, const char* unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  record_result_text(bench, what, text, unit);
}

inline void record_result(const std::string& bench, const std::string& what, double value, int decimals,
                          const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  record_result_text(bench, what, text, unit);
}
