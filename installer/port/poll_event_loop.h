// The headless face of the installer's event loop: one poll(2) per wait.
//
// Watches and timers live in the loop object; run_until polls every watched
// descriptor with the time to the earliest timer as its limit, then delivers
// the due timers (earliest first) and the ready descriptors, one event at a
// time, asking done() after each. A watch or timer removed by an earlier
// callback of the same round is not delivered. A descriptor that poll reports
// as failed or hung up counts as ready for whatever is watched on it, so the
// owner reads the end or the error itself.
//
// run_until also returns when nothing is watched and no timer is pending
// (nothing could ever make done() change), and when poll itself fails with
// anything but an interrupted call; the caller then sees its flags unchanged.
#pragma once

#include <chrono>
#include <map>
#include <utility>

#include "installer/port/event_loop.h"

namespace installer::port {

class PollEventLoop final : public EventLoop {
 public:
  void watch(int fd, Readiness what, Callback on_ready) override;
  void unwatch(int fd, Readiness what) override;
  TimerId add_timer(double seconds, Callback on_due) override;
  void cancel_timer(TimerId id) override;
  void run_until(const std::function<bool()>& done) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Clock::time_point due;
    Callback on_due;
  };

  // Waits once and delivers what became ready; false when nothing can come.
  bool wait_and_deliver(const std::function<bool()>& done);
  int poll_timeout_ms() const;

  std::map<std::pair<int, Readiness>, Callback> watches_;
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_ = 1;
};

}  // namespace installer::port
