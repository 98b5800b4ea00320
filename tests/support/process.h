// Running a child process for black-box tests: its standard input is given,
// its standard output and error are collected whole, its exit status told.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
};

struct ProcessSpec {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // the whole environment of the child
  std::string input;
  std::string cwd;                          // empty: the test's own
};

ProcessResult run_process(const ProcessSpec& command);

// Environment of the test process itself, for children that need PATH etc.
std::map<std::string, std::string> inherited_environment();
