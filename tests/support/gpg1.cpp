/*
 * Runs gpg1 with a fixed set of batch options ahead of the caller's arguments, inheriting the
 * environment and feeding `input` on standard input.
 */
#include "tests/support/gpg1.h"

#include <sys/stat.h>

ProcessResult run_gpg1(const std::string& home, const std::vector<std::string>& args, const std::string& input) {
  mkdir(home.c_str(), 0700);
  ProcessSpec command;
  command.argv = {"/usr/bin/gpg1", "--homedir", home, "--batch", "--no-tty", "--quiet", "--allow-weak-digest-algos"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env = inherited_environment();
  command.input = input;
  return run_process(command);
}
