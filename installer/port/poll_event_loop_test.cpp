/*
 * Tests PollEventLoop over real pipes. The cases are data and end of file, a writable watch, timer
 * order and cancellation, events removed within one round, done() after each event, and a timer
 * ending a wait on a quiet descriptor.
 */
#include "installer/port/poll_event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace installer::port {
namespace {

// Both ends are closed on destruction, except an end already closed by hand and set to -1.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) {
      read_end = ends[0];
      write_end = ends[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  void put(const std::string& text) const {
    ASSERT_EQ(write(write_end, text.data(), text.size()), ssize_t(text.size()));
  }
  std::string take() const {
    char buffer[64];
    // At most 64 bytes are read; end of file and errors both give an empty string.
    ssize_t got = read(read_end, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }
};

TEST(PollEventLoop, DeliversDataAndTheEndOfAPipe) {
  PollEventLoop loop;
  Pipe pipe;
  std::vector<std::string> reads;
  bool ended = false;
  loop.watch(pipe.read_end, Readiness::readable, [&] {
    std::string got = pipe.take();
    // An empty read is the pipe's end. A hung-up descriptor keeps counting as readable, so the
    // watch removes itself or it would be called again.
    if (got.empty()) {
      ended = true;
      loop.unwatch(pipe.read_end, Readiness::readable);
    } else {
      reads.push_back(got);
    }
  });
  pipe.put("first");
  loop.run_until([&] { return !reads.empty(); });
  EXPECT_EQ(reads, std::vector<std::string>{"first"});

  // Closing the write end makes poll report a hang-up on the read end.
  close(pipe.write_end);
  pipe.write_end = -1;
  loop.run_until([&] { return ended; });
  EXPECT_TRUE(ended);
}

TEST(PollEventLoop, WritableWatchFiresForAPipeWithRoom) {
  PollEventLoop loop;
  Pipe pipe;
  int calls = 0;
  loop.watch(pipe.write_end, Readiness::writable, [&] { ++calls; });
  loop.run_until([&] { return calls > 0; });
  // Exactly one call, because done() is asked right after it.
  EXPECT_EQ(calls, 1);
}

TEST(PollEventLoop, TimersRunOnceInOrderOfTheirDueTime) {
  struct Case {
    const char* name;
    std::vector<double> delays;  // timer i is added with delays[i]
    int cancelled;               // index of a timer cancelled before the run, or -1
    std::vector<int> expected_order;
  };
  // Timer 1 in the first case runs first at delay 0. The -5 delay counts as 0, so that timer runs
  // before the 0.03 one.
  const Case cases[] = {
      {"added out of order", {0.08, 0.0, 0.04}, -1, {1, 2, 0}},
      {"equal delays keep their order", {0.02, 0.02}, -1, {0, 1}},
      {"cancelled timer never runs", {0.0, 0.03, 0.01}, 2, {0, 1}},
      {"negative delay runs at once", {0.03, -5}, -1, {1, 0}},
  };
  for (const Case& c : cases) {
    PollEventLoop loop;
    std::vector<int> order;
    std::vector<EventLoop::TimerId> ids;
    for (int i = 0; i < int(c.delays.size()); ++i)
      ids.push_back(loop.add_timer(c.delays[i], [&order, i] { order.push_back(i); }));
    if (c.cancelled >= 0) loop.cancel_timer(ids[c.cancelled]);
    // done() never answers true: the run ends because nothing is left to wait for.
    loop.run_until([] { return false; });
    EXPECT_EQ(order, c.expected_order) << c.name;
  }
}

TEST(PollEventLoop, EventRemovedByAnEarlierCallbackOfTheSameRoundIsNotDelivered) {
  PollEventLoop loop;
  Pipe a, b;
  a.put("x");
  b.put("x");
  int calls = 0;
  // Both are ready in the same poll; whichever runs first removes the other.
  loop.watch(a.read_end, Readiness::readable, [&] {
    ++calls;
    loop.unwatch(a.read_end, Readiness::readable);
    loop.unwatch(b.read_end, Readiness::readable);
  });
  loop.watch(b.read_end, Readiness::readable, [&] {
    ++calls;
    loop.unwatch(a.read_end, Readiness::readable);
    loop.unwatch(b.read_end, Readiness::readable);
  });
  loop.run_until([] { return false; });
  // Whichever callback poll's list reached first ran, and the other was never delivered.
  EXPECT_EQ(calls, 1);

  int timer_calls = 0;
  EventLoop::TimerId second = 0;
  // Both timers are due at once. The lower id runs first and cancels the second before the loop
  // looks for it.
  loop.add_timer(0, [&] {
    ++timer_calls;
    loop.cancel_timer(second);
  });
  second = loop.add_timer(0, [&] { ++timer_calls; });
  loop.run_until([] { return false; });
  EXPECT_EQ(timer_calls, 1);
}

TEST(PollEventLoop, DoneIsAskedAfterEveryDeliveredEvent) {
  PollEventLoop loop;
  Pipe a, b;
  a.put("x");
  b.put("x");
  int calls = 0;
  loop.watch(a.read_end, Readiness::readable, [&] { ++calls, a.take(); });
  loop.watch(b.read_end, Readiness::readable, [&] { ++calls, b.take(); });
  // Both pipes are ready in one poll, yet the first run stops after one callback; the second run
  // delivers the other.
  loop.run_until([&] { return calls == 1; });
  EXPECT_EQ(calls, 1);
  loop.run_until([&] { return calls == 2; });
  EXPECT_EQ(calls, 2);
}

TEST(PollEventLoop, ATimerEndsAWaitOnASilentDescriptor) {
  PollEventLoop loop;
  Pipe pipe;
  bool read_called = false;
  bool due = false;
  loop.watch(pipe.read_end, Readiness::readable, [&] { read_called = true; });
  loop.add_timer(0.05, [&] { due = true; });
  // The read watch never fires; the poll timeout set by the timer ends the wait.
  loop.run_until([&] { return due; });
  EXPECT_TRUE(due);
  EXPECT_FALSE(read_called);
}

}  // namespace
}  // namespace installer::port
