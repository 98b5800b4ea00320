// An event loop for tests whose code never waits: it has nothing to deliver,
// so run_until returns at once when its condition holds and fails the test
// otherwise.
#pragma once
#include <gtest/gtest.h>

#include "installer/port/event_loop.h"

namespace installer::test_doubles {

class TestLoop : public port::EventLoop {
 public:
  void watch(int, port::Readiness, Callback) override {}
  void unwatch(int, port::Readiness) override {}
  TimerId add_timer(double, Callback) override { return ++timers_; }
  void cancel_timer(TimerId) override {}
  void run_until(const std::function<bool()>& done) override {
    EXPECT_TRUE(done()) << "a wait with no event to deliver";
  }

 private:
  TimerId timers_ = 0;
};

}  // namespace installer::test_doubles
