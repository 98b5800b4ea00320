#include "tests/support/child_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "os/file.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string drain(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

}  // namespace

ProcessResult run_in_child(const std::function<void()>& body, const std::string& cwd, const std::string& input) {
  ScratchDir scratch;  // where the child works unless told otherwise
  std::fflush(nullptr);
  int out[2], err[2], in[2];
  if (pipe(out) || pipe(err) || pipe(in)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    dup2(in[0], 0);
    close(out[0]);
    close(err[0]);
    close(in[1]);
    if (chdir(cwd.empty() ? scratch.path().c_str() : cwd.c_str()) != 0) _exit(126);
    os::use_text_mode_standard_streams();
    body();
    std::fflush(nullptr);
    std::exit(0);
  }
  close(out[1]);
  close(err[1]);
  close(in[0]);
  // Inputs are small: the pipe takes them whole before the child reads.
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) input.size();
  close(in[1]);
  ProcessResult result;
  std::thread errors([&] { result.err = drain(err[0]); });
  result.out = drain(out[0]);
  errors.join();
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
