// A virtual X display for tests of windows: Xvfb on a display number it picks
// itself (free at that moment), listening on its local socket only, no TCP.
// With `WindowManager::openbox` a window manager runs on it too, so that
// windows get frames, are focused when shown, and modal windows hand the
// focus back when they close, as on an administrator's desktop; it binds no
// mouse button on windows, so that a click reaches the program as soon as the
// X server has taken it. The constructor returns once the manager has taken
// the screen. Both programs
// are stopped (SIGTERM) when this object goes, and also when the test
// process dies (process.h).
#pragma once
#include <memory>
#include <string>

#include "tests/support/process.h"

class Xvfb {
 public:
  enum class WindowManager { none, openbox };

  explicit Xvfb(WindowManager manager = WindowManager::none);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& failure() const { return failure_; }

 private:
  void stop();

  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> manager_;
  std::string settings_;  // the manager's settings file
  std::string display_;
  std::string failure_;
};
