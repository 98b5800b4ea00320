// A virtual X display for tests of windows: Xvfb on a display number it picks
// itself (free at that moment), listening on its local socket only, no TCP.
// The server is stopped when this object goes, and also when the test
// process dies (the server gets SIGTERM when its parent ends).
#pragma once
#include <sys/types.h>

#include <string>

class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }   // ":N"
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};
