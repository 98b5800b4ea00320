// The window's event loop: the EventLoop interface over FLTK's own loop.
//
// Watches are Fl::add_fd callbacks, timers Fl::add_timeout; run_until waits
// with Fl::wait, so the window is redrawn and takes input while a step
// waits on the network. A callback removed before it is due never runs.
// FLTK runs due timeouts at the start of a wait and then goes on waiting, so
// run_until never waits past its own earliest timer: the wait after it is
// due runs it and returns, and `done` is asked again.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "installer/port/event_loop.h"

namespace installer::window {

class FltkEventLoop : public port::EventLoop {
 public:
  FltkEventLoop() = default;
  ~FltkEventLoop() override;
  FltkEventLoop(const FltkEventLoop&) = delete;
  FltkEventLoop& operator=(const FltkEventLoop&) = delete;

  void watch(int fd, port::Readiness what, Callback on_ready) override;
  void unwatch(int fd, port::Readiness what) override;
  TimerId add_timer(double seconds, Callback on_due) override;
  void cancel_timer(TimerId id) override;
  void run_until(const std::function<bool()>& done) override;

  struct Watch {
    Callback on_ready;
  };
  struct Timer {
    FltkEventLoop* loop;
    TimerId id;
    Callback on_due;
    std::chrono::steady_clock::time_point due;
  };

 private:
  std::map<std::pair<int, port::Readiness>, std::unique_ptr<Watch>> watches_;
  std::map<TimerId, std::unique_ptr<Timer>> timers_;
  TimerId next_timer_ = 0;
};

}  // namespace installer::window
