#include "tests/support/xdotool.h"

#include "tests/support/process.h"

void Xdotool::run(std::vector<std::string> arguments) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // A last command that asks the server something: its answer comes after
  // the server has handled the input above it. Typed text takes every
  // argument after it, so a second run asks.
  if (arguments.front() == "type") {
    run_once(argv);
    argv = {"/usr/bin/xdotool"};
  }
  argv.push_back("getmouselocation");
  run_once(argv);
}

void Xdotool::run_once(const std::vector<std::string>& argv) {
  auto env = inherited_environment();
  env["DISPLAY"] = display_;
  const ProcessResult result = run_process({argv, env, "", ""});
  if (result.status != 0) failure_ = "xdotool (Debian package xdotool) failed: " + result.err;
}

void Xdotool::move(int x, int y) { run({"mousemove", std::to_string(x), std::to_string(y)}); }

void Xdotool::click(int x, int y) { run({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

void Xdotool::double_click(int x, int y) {
  run({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
}

void Xdotool::press(int x, int y) { run({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"}); }

void Xdotool::release() { run({"mouseup", "1"}); }

void Xdotool::key(const std::string& name) { run({"key", name}); }

void Xdotool::type(const std::string& text) { run({"type", "--delay", "20", text}); }
