/*
 * Forks and execs argv with standard input from /dev/null, and standard output and error both sent
 * into one pipe. The parent reads that pipe to end of file, then waits for the child. A second
 * close-on-exec pipe tells a failed exec from a program that ran: a successful exec closes it
 * without writing, while a failed exec writes errno into it first.
 */
#include "installer/port/run_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace installer::port {

CommandOutcome run_command(const std::vector<std::string>& argv) {
  CommandOutcome outcome;
  if (argv.empty()) return outcome;
  int output[2];
  int report[2];  // carries the errno of a failed exec
  if (pipe2(output, O_CLOEXEC) != 0) return outcome;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(output[0]);
    close(output[1]);
    return outcome;
  }
  std::vector<char*> args;
  // execvp needs non-const char pointers; the strings of argv stay alive for the whole call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(output[1], 1) < 0 || dup2(output[1], 2) < 0) _exit(127);
    execvp(args[0], args.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(output[1]);
  close(report[1]);
  if (pid < 0) {
    close(output[0]);
    close(report[0]);
    return outcome;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  int exec_error = 0;
  // Zero bytes means exec closed the pipe; otherwise the failed exec's errno arrived.
  outcome.started = read(report[0], &exec_error, sizeof exec_error) == 0;
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal maps to 128 plus its number, so SIGKILL (9) gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace installer::port
