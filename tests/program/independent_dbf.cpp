/*
 * Runs the Python helper independent_dbf.py with the system interpreter and hands back what it
 * prints. In write mode the table spec goes to the helper's standard input; read mode sends
 * nothing. json_text quotes strings for use inside those specs.
 */
#include "tests/program/independent_dbf.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/process.h"
#include "tests/support/shop_runner.h"

namespace {

// Debian's interpreter, which python3-dbf is installed for.
constexpr const char* kPython = "/usr/bin/python3";

std::string run_helper(const std::string& mode, const std::string& path, const std::string& input) {
  ProcessResult run = run_process({.argv = {kPython, source_path("tests/program/independent_dbf.py"), mode, path},
                                   .env = inherited_environment(),
                                   .input = input});
  // A non-zero exit is a non-fatal failure of the calling test and carries the helper's error
  // output; the output is returned either way.
  EXPECT_EQ(run.status, 0) << "independent_dbf.py " << mode << ": " << run.err;
  return run.out;
}

}  // namespace

void write_independent_dbf(const std::string& path, const std::string& spec_json) {
  run_helper("write", path, spec_json);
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
