/*
 * Runs test commands as child processes. run_process turns a ProcessSpec into argv and environment
 * arrays and hands run_child a closure. run_child forks, feeds the input through a pipe, gathers
 * standard output and error, and returns the exit status. ChildProcess instead forks a function
 * that runs alongside the test until it is waited for or stopped with its signal.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

std::map<std::string, std::string> inherited_environment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    std::size_t equals = text.find('=');
    // Entries without '=' are skipped. The value is everything after the first '=', so "A=b=c"
    // maps A to "b=c".
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return env;
}

namespace {

// Death by a signal is reported as 128 plus its number, so SIGKILL gives 137.
int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

bool become_user(const std::string& name) {
  const passwd* account = getpwnam(name.c_str());
  // Groups are set before the user ID, since after setuid the process can no longer change them.
  return account != nullptr && setgroups(0, nullptr) == 0 && setgid(account->pw_gid) == 0 &&
         setuid(account->pw_uid) == 0;
}

ProcessResult run_process(const ProcessSpec& command) {
  // Everything is built before the fork, so the child only reads memory it inherits. execve gets
  // only command.env, not the test's environment, and argv[0] must be a path because execve does
  // not search PATH.
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : command.env) env_texts.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  return run_child(
      [&] {
        // 126 marks a failure to set the child up, 127 a failed exec.
        if (!command.cwd.empty() && chdir(command.cwd.c_str()) != 0) _exit(126);
        if (!command.user.empty() && !become_user(command.user)) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
      },
      command.input);
}

ProcessResult run_child(const std::function<void()>& in_child, const std::string& input) {
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the pipes out of other programs, while dup2 gives the child plain copies as 0,
  // 1 and 2.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  std::fflush(nullptr);  // nothing buffered before the fork is written twice
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // Only the test holds the other ends: the input ends when it stops writing.
    for (int end : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(end);
    in_child();
    _exit(127);
  }
  // The parent drops the child's ends, so its reads see end of file once the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a child that has stopped reading then fails instead of killing the test.
  signal(SIGPIPE, SIG_IGN);

  ProcessResult result;
  std::size_t written = 0;
  if (input.empty()) close(in[1]);
  // Outputs are drained while the input is written, so a child blocked on a full output pipe
  // cannot stall the feed; poll ignores the -1 entry.
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in[1]);
        fds[2].fd = -1;
      }
    }
  }
  // The child closed both outputs before taking all of the input, so its pipe is closed here
  // before waiting.
  if (fds[2].fd >= 0) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = exit_status(status);
  return result;
}

ChildProcess::ChildProcess(const std::function<int()>& body, int stop_signal) : stop_signal_(stop_signal) {
  const pid_t test = getpid();
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The child gets stop_signal if the test process dies.
    prctl(PR_SET_PDEATHSIG, stop_signal);
    if (getppid() != test) _exit(127);  // the test ended before the signal was asked for
    _exit(body());
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_ >= 0) return;
  kill(pid_, stop_signal_);
  waitpid(pid_, nullptr, 0);
}

bool ChildProcess::running() const {
  if (pid_ <= 0 || status_ >= 0) return false;
  siginfo_t ended{};
  // WNOWAIT leaves the child waitable, so wait() can still collect its status.
  return waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  if (status_ < 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    // The status is cached, so repeated calls and the destructor do not wait on an already reaped
    // pid.
    status_ = exit_status(status);
  }
  return status_;
}
