// ServerProbe: which web server answers on a host and port?
//
// `ask` connects, sends a well-formed "GET /" (http_exchange.h) and
// keeps the head of the answer, up to the empty line that ends it or the
// first kMaxHeadBytes bytes, whichever comes first; the exchange is over then,
// or when the server closes. `found` is false when no connection could be
// made (a name that does not resolve, a refused or failed connection) or when
// no complete answer came within `wait_seconds` of the start; otherwise
// `server` is the answer's Server value, empty when it has none.
#pragma once

#include <cstddef>
#include <string>

#include "installer/port/event_loop.h"
#include "installer/probes/probe_wait.h"

namespace installer::probes {

struct ServerAnswer {
  bool found = false;
  std::string server;
};

class ServerProbe {
 public:
  static constexpr std::size_t kMaxHeadBytes = 8192;

  explicit ServerProbe(port::EventLoop& loop, double wait_seconds = kDefaultProbeWaitSeconds)
      : loop_(loop), wait_seconds_(wait_seconds) {}

  ServerAnswer ask(const std::string& host, const std::string& port);

 private:
  port::EventLoop& loop_;
  double wait_seconds_;
};

}  // namespace installer::probes
