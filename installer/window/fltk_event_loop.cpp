/*
 * Implements the event loop on FLTK's global fd and timeout registries. Each watch or timer is a
 * heap record stored in a map, and its address is the data pointer that FLTK hands back to the
 * static trampolines on_fd and on_timeout. Each removal drops the FLTK registration together with
 * the record, and run_until bounds every wait by the timers' recorded due times.
 */
#include "installer/window/fltk_event_loop.h"

#include <FL/Fl.H>

#include <algorithm>

namespace installer::window {

namespace {

int fltk_mode(port::Readiness what) { return what == port::Readiness::readable ? FL_READ : FL_WRITE; }

void on_fd(int, void* data) {
  // Copied: the callback may replace or remove its own watch.
  auto callback = static_cast<FltkEventLoop::Watch*>(data)->on_ready;
  callback();
}

}  // namespace

void FltkEventLoop::watch(int fd, port::Readiness what, Callback on_ready) {
  // Replacing a watch first drops the old registration, so each (fd, readiness) pair has at most
  // one callback.
  unwatch(fd, what);
  auto watch = std::make_unique<Watch>(Watch{std::move(on_ready)});
  Fl::add_fd(fd, fltk_mode(what), on_fd, watch.get());
  watches_[{fd, what}] = std::move(watch);
}

void FltkEventLoop::unwatch(int fd, port::Readiness what) {
  auto it = watches_.find({fd, what});
  if (it == watches_.end()) return;
  Fl::remove_fd(fd, fltk_mode(what));
  watches_.erase(it);
}

namespace {

void on_timeout(void* data) {
  auto* timer = static_cast<FltkEventLoop::Timer*>(data);
  FltkEventLoop* loop = timer->loop;
  // Moved out first, because cancel_timer below destroys the Timer and the callback it holds.
  auto callback = std::move(timer->on_due);
  loop->cancel_timer(timer->id);  // one-shot: forget it before it runs
  callback();
}

}  // namespace

FltkEventLoop::~FltkEventLoop() {
  for (const auto& [key, watch] : watches_) Fl::remove_fd(key.first, fltk_mode(key.second));
  for (const auto& [id, timer] : timers_) Fl::remove_timeout(on_timeout, timer.get());
}

port::EventLoop::TimerId FltkEventLoop::add_timer(double seconds, Callback on_due) {
  // Ids start at 1 and only grow, so a fired or cancelled id is not handed out again and a late
  // cancel_timer finds nothing.
  const TimerId id = ++next_timer_;
  const auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(seconds));
  auto timer = std::make_unique<Timer>(Timer{this, id, std::move(on_due), due});
  Fl::add_timeout(seconds, on_timeout, timer.get());
  timers_[id] = std::move(timer);
  return id;
}

void FltkEventLoop::cancel_timer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Fl::remove_timeout(on_timeout, it->second.get());
  timers_.erase(it);
}

void FltkEventLoop::run_until(const std::function<bool()>& done) {
  // Fl::wait() without an argument returns at once when no window is
  // shown; with a time-out it always waits for a descriptor or a timer.
  constexpr double kForever = 1e20;
  while (!done()) {
    double wait = kForever;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, timer] : timers_) {
      // Overdue timers clamp to zero; e.g. timers due in 0.3 s and already 0.1 s late give a wait
      // of 0.
      wait = std::min(wait, std::max(0.0, std::chrono::duration<double>(timer->due - now).count()));
    }
    // A negative result from Fl::wait ends the loop even though done() is still false.
    if (Fl::wait(wait) < 0) break;
  }
}

}  // namespace installer::window
