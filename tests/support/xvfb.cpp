#include "tests/support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// A child that ends with the test (SIGTERM: the X server removes its
// socket and lock file); `start` runs in it and only returns when it could
// not exec.
template <typename Start>
std::unique_ptr<ChildProcess> spawn(int out, Start start) {
  return std::make_unique<ChildProcess>(
      [&] {
        start(out);
        return 127;
      },
      SIGTERM);
}

// What the child writes up to its first line feed, or "" after 20 seconds.
std::string first_line(int fd) {
  std::string line;
  pollfd waiting{fd, POLLIN, 0};
  char c = 0;
  while (poll(&waiting, 1, 20000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

// The manager's settings: windows are focused when they appear and the focus
// goes back to the last one when a window goes, as a desktop does; it binds
// no mouse button on a window, so a click reaches the program at once instead
// of after the manager has looked at it; Alt+F4 closes, as it does there.
constexpr const char* kOpenboxSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse></mouse>
</openbox_config>
)";

}  // namespace

Xvfb::Xvfb(WindowManager manager) {
  int ready[2];
  if (pipe(ready) != 0) {
    failure_ = "pipe failed";
    return;
  }
  server_ = spawn(ready[1], [&](int out) {
    close(ready[0]);
    const std::string fd = std::to_string(out);
    // The local socket stays: without it two servers could take one number.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
  });
  close(ready[1]);
  // Xvfb writes its display number once it accepts connections.
  const std::string number = server_->pid() > 0 ? first_line(ready[0]) : "";
  close(ready[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start (Debian package xvfb)";
    stop();
    return;
  }
  const std::string display = ":" + number;
  if (manager == WindowManager::openbox) {
    std::string settings = (std::filesystem::temp_directory_path() / "tradewell-openbox-XXXXXX").string();
    const int file = mkstemp(settings.data());
    const std::string text = kOpenboxSettings;
    const bool written = file >= 0 && write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (file >= 0) close(file);
    if (file >= 0) settings_ = settings;
    if (!written || pipe(ready) != 0) {
      failure_ = "the window manager's settings could not be written";
      stop();
      return;
    }
    manager_ = spawn(ready[1], [&](int out) {
      close(ready[0]);
      dup2(out, STDOUT_FILENO);
      setenv("DISPLAY", display.c_str(), 1);
      // The start-up command runs once the manager has the screen.
      execlp("openbox", "openbox", "--sm-disable", "--config-file", settings_.c_str(), "--startup", "echo managing",
             static_cast<char*>(nullptr));
    });
    close(ready[1]);
    std::string said;
    while (manager_->pid() > 0 && (said = first_line(ready[0])) != "managing" && !said.empty()) {
    }
    close(ready[0]);
    if (said != "managing") {
      failure_ = "openbox did not start (Debian package openbox)";
      stop();
      return;
    }
  }
  display_ = display;
}

void Xvfb::stop() {
  manager_.reset();
  server_.reset();
  if (!settings_.empty()) unlink(settings_.c_str());
  settings_.clear();
}

Xvfb::~Xvfb() { stop(); }
