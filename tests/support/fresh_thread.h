// Runs `body` on a thread of its own and waits for it: code that keeps
// per-thread state starts from that state's initial values.
#pragma once
#include <thread>
#include <utility>

template <typename Body>
void on_fresh_thread(Body&& body) {
  std::thread thread(std::forward<Body>(body));
  thread.join();
}
