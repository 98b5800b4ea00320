#include "tests/support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

Xvfb::Xvfb() {
  int ready[2];
  if (pipe(ready) != 0) {
    failure_ = "pipe failed";
    return;
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    // The local socket stays: without it two servers could take one number.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  if (pid_ < 0) {
    close(ready[0]);
    failure_ = "fork failed";
    return;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd waiting{ready[0], POLLIN, 0};
  char c = 0;
  while (poll(&waiting, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(ready[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start (Debian package xvfb)";
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
