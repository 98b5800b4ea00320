#include "tests/support/kept_server.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/loopback_port.h"
#include "tests/support/scratch_dir.h"

namespace {

// The parent of each process, from /proc/<pid>/stat ("pid (name) state ppid ...").
pid_t parent_of(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t after_name = stat.rfind(')');
  if (after_name == std::string::npos || after_name + 4 >= stat.size()) return 0;
  return static_cast<pid_t>(std::atol(stat.c_str() + after_name + 4));
}

std::vector<pid_t> descendants_of(pid_t ancestor) {
  std::vector<pid_t> all;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
      if (pid > 0) all.push_back(pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  for (pid_t pid : all) {
    for (pid_t up = parent_of(pid), steps = 0; up > 1 && steps < 64; up = parent_of(up), ++steps) {
      if (up == ancestor) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

void reap_children() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Stops everything below the keeper: SIGTERM to the servers it holds and to
// their process groups, SIGKILL for whatever is left after five seconds.
void stop_descendants() {
  for (pid_t pid : descendants_of(getpid())) {
    if (parent_of(pid) != getpid()) continue;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
  }
  for (int round = 0; round < 100; ++round) {
    reap_children();
    if (descendants_of(getpid()).empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t pid : descendants_of(getpid())) kill(pid, SIGKILL);
  while (wait(nullptr) > 0) {
  }
}

// The keeper waits for SIGTERM (sent by the destructor, or by the kernel
// when the test process dies) and reaps on SIGCHLD meanwhile; it ends at
// once when the test process died before it could ask for the signal.
[[noreturn]] void keep(const std::string& command) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) _exit(0);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t starter = fork();
  if (starter == 0) {
    setpgid(0, 0);
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(starter, starter);
  for (;;) {
    int signal_number = 0;
    sigwait(&signals, &signal_number);
    if (signal_number == SIGTERM) break;
    reap_children();
  }
  stop_descendants();
  _exit(0);
}

}  // namespace

KeptServer::KeptServer(const std::string& command, int port) {
  keeper_ = fork();
  if (keeper_ == 0) keep(command);
  if (keeper_ > 0) up_ = wait_for_port(port, keeper_);
}

KeptServer::~KeptServer() {
  if (keeper_ <= 0) return;
  kill(keeper_, SIGTERM);
  waitpid(keeper_, nullptr, 0);
}
