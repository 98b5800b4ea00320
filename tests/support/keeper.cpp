#include "tests/support/keeper.h"

#include <sys/prctl.h>
#include <unistd.h>

// Prepares a keeper; the getppid check catches a test process that died before the death signal
// was requested, after which no SIGTERM would ever arrive.
sigset_t become_keeper() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) _exit(0);
  return signals;
}
