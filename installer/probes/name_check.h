// NameCheck: does a computer name reach this very machine?
//
// reaches_this_machine resolves the name to its first IPv4 address, listens on
// that address on a port the system chooses (binding fails for an address
// that is not this machine's), connects to the name on that port and waits
// until the connection is both made and accepted. True only then. A name that
// does not resolve, a refused or failed connection, and a wait longer than
// `wait_seconds` all give false; every socket is closed when it returns.
#pragma once

#include <string>

#include "installer/port/event_loop.h"
#include "installer/probes/probe_wait.h"

namespace installer::probes {

class NameCheck {
 public:
  explicit NameCheck(port::EventLoop& loop, double wait_seconds = kDefaultProbeWaitSeconds)
      : loop_(loop), wait_seconds_(wait_seconds) {}

  bool reaches_this_machine(const std::string& name);

 private:
  port::EventLoop& loop_;
  double wait_seconds_;
};

}  // namespace installer::probes
