/*
 * Drives independent_dbf.py under python3 as a child process. Write and read modes go through
 * run_helper, which fails the calling test on a nonzero exit. Dump and dumps modes parse the
 * script's line output into IndependentDbf records. Data travels through the script's standard
 * input and output.
 */
#include "tests/support/independent_dbf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/shop_runner.h"

namespace {

// Debian's interpreter, which python3-dbf is installed for.
constexpr const char* kPython = "/usr/bin/python3";

ProcessResult run_script(const std::string& mode, const std::string& path, const std::string& input) {
  return run_process({.argv = {kPython, source_path("tests/support/independent_dbf.py"), mode, path},
                      .env = inherited_environment(),
                      .input = input});
}

// EXPECT rather than ASSERT: the output is still returned, so the calling test can go on after a
// failed run.
std::string run_helper(const std::string& mode, const std::string& path, const std::string& input) {
  ProcessResult run = run_script(mode, path, input);
  EXPECT_EQ(run.status, 0) << "independent_dbf.py " << mode << ": " << run.err;
  return run.out;
}

}  // namespace

void write_independent_dbf(const std::string& path, const std::string& table_json) {
  run_helper("write", path, table_json);
}

std::string read_independent_dbf(const std::string& path) { return run_helper("read", path, ""); }

std::string json_text(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

IndependentDbf read_with_independent_reader(const std::string& table_path) {
  ProcessResult run = run_script("dump", table_path, "");
  IndependentDbf table;
  std::istringstream lines(run.out);
  std::string line;
  // The first line is the field list; a failed run or empty output leaves the table not ok, with
  // both streams as its error.
  if (run.status != 0 || !std::getline(lines, line)) {
    table.error = "status " + std::to_string(run.status) + ": " + run.out + run.err;
    return table;
  }
  table.ok = true;
  table.fields = line;
  while (std::getline(lines, line)) table.rows.push_back(line);
  return table;
}

std::vector<IndependentDbf> read_all_with_independent_reader(const std::vector<std::string>& table_paths) {
  std::string input;
  // In dumps mode the paths go one per line on standard input, and the path argument stays empty.
  for (const std::string& path : table_paths) input += path + "\n";
  ProcessResult run = run_script("dumps", "", input);
  EXPECT_EQ(run.status, 0) << "independent_dbf.py dumps: " << run.err;
  std::vector<IndependentDbf> tables;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // A line beginning with "table " opens the next table, and lines before the first one are
    // skipped. Only the first fields line of a table becomes its layout; later ones count as rows.
    if (line.rfind("table ", 0) == 0) {
      tables.emplace_back();
    } else if (tables.empty()) {
      continue;
    } else if (line.rfind("complaint ", 0) == 0) {
      tables.back().error = line.substr(10);
    } else if (line.rfind("fields", 0) == 0 && !tables.back().ok) {
      tables.back().ok = true;
      tables.back().fields = line;
    } else {
      tables.back().rows.push_back(line);
    }
  }
  EXPECT_EQ(tables.size(), table_paths.size()) << run.out;
  // Resizing keeps the result one-to-one with table_paths even when the reader stopped early,
  // padding with not-ok entries.
  tables.resize(table_paths.size());
  return tables;
}
