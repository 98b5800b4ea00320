// Child processes of the tests, in one place: a program run to its end
// with its output collected (run_process), a piece of the test run the
// same way in a forked child (run_child, and run_in_child in child_run.h),
// and a child that runs beside the test until the test is done with it
// (ChildProcess).
//
// run_child forks, runs `in_child` there with standard input fed from
// `input` and standard output and error collected whole, and waits for the
// child's end; `in_child` must end the process (exec, exit or _exit).
// run_process runs argv[0] (a path) with exactly `env` as its environment,
// in `cwd` when given and as the account `user` when given (the test runs
// as root then); 127 tells that the program could not be run, 126 that the
// directory or the account could not be taken.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <functional>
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
  std::string cwd;   // empty: the test's own
  std::string user;  // empty: the test's own account
};

ProcessResult run_process(const ProcessSpec& command);
ProcessResult run_child(const std::function<void()>& in_child, const std::string& input = "");

// Environment of the test process itself, for children that need PATH etc.
std::map<std::string, std::string> inherited_environment();

// Gives up root for the named account (no supplementary groups, the
// account's group and user); false when that cannot be done. For children.
bool become_user(const std::string& name);

// A child beside the test: `body` runs in a forked child, which ends with
// the value body answers. `wait` answers that exit status (128 + signal
// number when killed); an object not waited for sends its child
// `stop_signal` and reaps it when it goes, and the child gets that signal
// too when the test process dies. `running` tells whether the child has not
// ended yet.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int()>& body, int stop_signal = SIGKILL);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const;
  int wait();

 private:
  int stop_signal_;
  pid_t pid_ = -1;
  int status_ = -1;
};
