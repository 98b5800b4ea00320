// Runs a program and waits for it: the server's configuration dump, its
// configuration check, its service manager.
//
// argv[0] is looked up in PATH unless it holds a "/". The child's standard
// input is /dev/null; its standard output and error are collected together.
// `started` is false when the program could not be run at all; `status` is
// its exit status, or 128 + the signal that ended it.
#pragma once
#include <string>
#include <vector>

namespace installer::port {

struct CommandOutcome {
  bool started = false;
  int status = -1;
  std::string output;
};

CommandOutcome run_command(const std::vector<std::string>& argv);

}  // namespace installer::port
