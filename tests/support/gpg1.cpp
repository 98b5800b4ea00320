#include "tests/support/gpg1.h"

#include <sys/stat.h>

ProcessResult run_gpg1(const std::string& home, const std::vector<std::string>& args, const std::string& input) {
  mkdir(home.c_str(), 0700);
  ProcessSpec spec;
  spec.argv = {"/usr/bin/gpg1", "--homedir", home, "--batch", "--no-tty", "--quiet", "--allow-weak-digest-algos"};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.env = inherited_environment();
  spec.input = input;
  return run_process(spec);
}
