// The installer's one thread waits for the network through this interface.
//
// The wizard runs on a single thread. A network probe starts a connection,
// registers what it wants to hear about, and then waits by running the loop
// until its own flags say the exchange is over; while it waits the loop keeps
// delivering every other event (in the window: redraws, key presses), so the
// window stays responsive. Two implementations exist: the window toolkit's own
// loop (file-descriptor and timeout callbacks) and a poll(2) loop for the
// headless wizard and the tests. Callbacks always run on the calling thread,
// from inside run_until; none runs after its watch or timer was removed.
#pragma once

#include <cstdint>
#include <functional>

namespace installer::port {

enum class Readiness { readable, writable };

class EventLoop {
 public:
  using Callback = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~EventLoop() = default;

  // Calls on_ready each time fd is ready for `what`, until unwatch(fd, what).
  // One watch per descriptor and readiness; a second call replaces the first.
  virtual void watch(int fd, Readiness what, Callback on_ready) = 0;
  virtual void unwatch(int fd, Readiness what) = 0;

  // Calls on_due once, `seconds` from now, unless cancelled first.
  virtual TimerId add_timer(double seconds, Callback on_due) = 0;
  virtual void cancel_timer(TimerId id) = 0;

  // Delivers events until done() answers true; done() is asked before the
  // first wait and after every delivered event.
  virtual void run_until(const std::function<bool()>& done) = 0;
};

}  // namespace installer::port
