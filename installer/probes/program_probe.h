// ProgramProbe: does the installed shop program run under the web server?
//
// `request` sends a well-formed GET for `path` (http_exchange.h) and
// collects the whole answer, headers included (http_fetch.h). The answer is
// classified by the self-test page's markers, searched anywhere in it, case
// as written:
//   kPassed     it holds "<!-- TEST PASSED -->" (both markers count as passed);
//   kFailed     it holds "<!-- TEST FAILED -->" only;
//   kNoMarker   neither marker, or the answer holds a NUL byte: that is the
//               program file served as it lies (its image carries the marker
//               texts), not a page the program wrote;
//   kNoPage     no answer: no connection, a path or host refused by
//               http_exchange.h, or `wait_seconds` passed before the close.
// `received` gets the answer for every result but kNoPage, and is empty then.
#pragma once

#include <string>

#include "installer/port/event_loop.h"
#include "installer/probes/probe_wait.h"

namespace installer::probes {

enum ProgramCheck { kPassed = 0, kFailed = 1, kNoMarker = 2, kNoPage = 3 };

class ProgramProbe {
 public:
  explicit ProgramProbe(port::EventLoop& loop, double wait_seconds = kDefaultProbeWaitSeconds)
      : loop_(loop), wait_seconds_(wait_seconds) {}

  ProgramCheck request(const std::string& host, const std::string& port, const std::string& path,
                       std::string& received);

 private:
  port::EventLoop& loop_;
  double wait_seconds_;
};

// The classification of a whole answer (kPassed, kFailed or kNoMarker).
ProgramCheck classify_page(const std::string& page);

}  // namespace installer::probes
