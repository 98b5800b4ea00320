/*
 * The constructor forks a keeper that runs keep(). The keeper forks the shell that starts the
 * server in a group of its own and waits for one of the signals that become_keeper returns. Then
 * it terminates that whole group and exits.
 */
#include "tests/support/foreground_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/keeper.h"
#include "tests/support/lighttpd.h"

namespace {

[[noreturn]] void keep(const std::string& script) {
  sigset_t signals = become_keeper();
  const pid_t server = fork();
  if (server == 0) {
    setpgid(0, 0);
    // The server's shell gets the signals unblocked again, so the mask the keeper needs for
    // sigwait does not carry over.
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set in both processes, so the group exists whichever of them runs first.
  setpgid(server, server);
  int signal_number = 0;
  sigwait(&signals, &signal_number);
  // A negative pid signals the whole group, including any workers.
  kill(-server, SIGTERM);
  waitpid(server, nullptr, 0);
  _exit(0);
}

}  // namespace

ForegroundServer::ForegroundServer(const std::string& script, int port) {
  keeper_ = fork();
  if (keeper_ == 0) keep(script);
  up_ = wait_for_port(port, keeper_);
}

ForegroundServer::~ForegroundServer() {
  kill(keeper_, SIGTERM);
  waitpid(keeper_, nullptr, 0);
}
