/*
 * Watches are kept by descriptor and readiness, and timers by increasing id. Each wait merges the
 * watches into one pollfd per descriptor and polls up to the earliest due time. It then runs the
 * due timers before the ready descriptors.
 */
#include "installer/port/poll_event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace installer::port {

// A second watch of the same descriptor and readiness replaces the first callback.
void PollEventLoop::watch(int fd, Readiness what, Callback on_ready) { watches_[{fd, what}] = std::move(on_ready); }

void PollEventLoop::unwatch(int fd, Readiness what) { watches_.erase({fd, what}); }

EventLoop::TimerId PollEventLoop::add_timer(double seconds, Callback on_due) {
  // Negative delays count as zero, so such a timer is due at once.
  auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
  // Ids start at 1 and only grow, so a cancelled id is never handed out again.
  TimerId id = next_timer_++;
  timers_[id] = Timer{Clock::now() + delay, std::move(on_due)};
  return id;
}

void PollEventLoop::cancel_timer(TimerId id) { timers_.erase(id); }

int PollEventLoop::poll_timeout_ms() const {
  if (timers_.empty()) return -1;
  Clock::time_point earliest = timers_.begin()->second.due;
  for (const auto& [id, timer] : timers_) earliest = std::min(earliest, timer.due);
  // The time left is rounded up, so a wait does not end just short of the due time; 2.3 ms left
  // gives 3.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
  // Past-due timers give 0 and long waits are capped at one minute; the timers are checked again
  // when poll returns.
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

bool PollEventLoop::wait_and_deliver(const std::function<bool()>& done) {
  if (watches_.empty() && timers_.empty()) return false;

  std::vector<pollfd> fds;
  for (const auto& [key, callback] : watches_) {
    short events = key.second == Readiness::readable ? POLLIN : POLLOUT;
    auto same_fd = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == key.first; });
    // A descriptor watched both for reading and for writing gets one pollfd with both flags.
    if (same_fd != fds.end())
      same_fd->events |= events;
    else
      fds.push_back(pollfd{key.first, events, 0});
  }
  // An interrupted poll still goes on to deliver whatever is due.
  if (poll(fds.data(), fds.size(), poll_timeout_ms()) < 0 && errno != EINTR) return false;

  // Due timers first, earliest first; each is taken out before it runs, so a
  // timer added or cancelled by a callback is honoured.
  for (;;) {
    Clock::time_point now = Clock::now();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due <= now && (due == timers_.end() || it->second.due < due->second.due)) due = it;
    if (due == timers_.end()) break;
    Callback on_due = std::move(due->second.on_due);
    timers_.erase(due);
    on_due();
    if (done()) return true;
  }

  for (const pollfd& ready : fds) {
    for (Readiness what : {Readiness::readable, Readiness::writable}) {
      short wanted = what == Readiness::readable ? POLLIN : POLLOUT;
      if ((ready.revents & (wanted | POLLERR | POLLHUP | POLLNVAL)) == 0) continue;
      // An error or hang-up counts as ready only for a readiness that was actually watched.
      if ((ready.events & wanted) == 0) continue;
      auto watch_it = watches_.find({ready.fd, what});
      if (watch_it == watches_.end()) continue;  // removed by an earlier callback
      Callback on_ready = watch_it->second;      // a copy: the callback may replace its watch
      on_ready();
      if (done()) return true;
    }
  }
  return true;
}

void PollEventLoop::run_until(const std::function<bool()>& done) {
  while (!done())
    if (!wait_and_deliver(done)) return;
}

}  // namespace installer::port
