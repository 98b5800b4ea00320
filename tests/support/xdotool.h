// A person at an X display, for window tests: the pointer and the keyboard
// driven through xdotool (Debian package xdotool), which the X server takes
// as real input (the XTEST extension). Coordinates are the screen's. Each
// call returns once the X server has taken the input; the program under test
// still has to read its events. Key names are X keysym names ("Return",
// "Down", "Tab", "space", "BackSpace"); `type` types text as keys.
#pragma once
#include <string>
#include <vector>

class Xdotool {
 public:
  explicit Xdotool(std::string display) : display_(std::move(display)) {}

  void move(int x, int y);
  void click(int x, int y);  // press and release at once
  void double_click(int x, int y);
  void press(int x, int y);  // the button stays down
  void release();
  void key(const std::string& name);
  void type(const std::string& text);

  // What the last failing call wrote; empty while all went well.
  const std::string& failure() const { return failure_; }

 private:
  void run(std::vector<std::string> arguments);
  void run_once(const std::vector<std::string>& argv);

  std::string display_;
  std::string failure_;
};
