/*
 * Runs the independent reader under python3 with PATH as its whole environment, then splits its
 * output: the first line is the fields line and each later line is one row.
 */
#include "tests/support/python_dbf_reader.h"

#include <sstream>

#include "tests/support/process.h"
#include "tests/support/shop_runner.h"

IndependentDbf read_with_independent_reader(const std::string& table_path) {
  ProcessResult run = run_process({.argv = {"/usr/bin/python3", source_path("tests/support/python_dbf_dump.py"), table_path},
                                   .env = {{"PATH", "/usr/bin:/bin"}}});
  IndependentDbf table;
  std::istringstream lines(run.out);
  std::string line;
  // It fails when the status is nonzero or nothing was printed; the error then reads "status 1: "
  // followed by both output streams.
  if (run.status != 0 || !std::getline(lines, line)) {
    table.error = "status " + std::to_string(run.status) + ": " + run.out + run.err;
    return table;
  }
  table.ok = true;
  table.fields = line;
  while (std::getline(lines, line)) table.rows.push_back(line);
  return table;
}
