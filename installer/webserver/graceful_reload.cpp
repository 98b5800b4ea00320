#include "installer/webserver/graceful_reload.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "installer/port/run_command.h"
#include "installer/port/running_servers.h"

namespace installer {
namespace {

std::uintmax_t log_size(const std::string& path) {
  std::ifstream log(path, std::ios::binary | std::ios::ate);
  return log ? static_cast<std::uintmax_t>(log.tellg()) : 0;
}

// What the log holds from `offset` on (from its start when it became shorter).
std::optional<std::string> log_after(const std::string& path, std::uintmax_t offset) {
  std::ifstream log(path, std::ios::binary);
  if (!log) return std::nullopt;
  if (log_size(path) < offset) offset = 0;
  log.seekg(static_cast<std::streamoff>(offset));
  return std::string(std::istreambuf_iterator<char>(log), {});
}

// The last non-empty lines of a text, at most `count`.
std::string last_lines(const std::string& text, std::size_t count) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty() && line != "\r") lines.push_back(line);
  std::string kept;
  for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    kept += (kept.empty() ? "" : "\n") + lines[i];
  return kept;
}

std::string recorded_reason(const ReloadTarget& target, std::uintmax_t offset) {
  std::error_code error;
  if (target.error_log.empty() || !std::filesystem::is_regular_file(target.error_log, error)) return "";
  std::optional<std::string> written = log_after(target.error_log, offset);
  if (!written || written->empty()) written = log_after(target.error_log, 0);
  if (!written || written->empty()) return "";
  return "; its log " + target.error_log + " ends:\n" + last_lines(*written, 5);
}

}  // namespace

void graceful_reload(const ReloadTarget& target, RootWrite& outcome) {
  std::uintmax_t offset = target.error_log.empty() ? 0 : log_size(target.error_log);
  // A pipe or a terminal as the log would block the reading: only a file counts.
  std::error_code error;
  bool readable_log = !target.error_log.empty() && std::filesystem::is_regular_file(target.error_log, error) &&
                      log_after(target.error_log, offset).has_value();
  std::string unit = port::service_manager_running() ? port::service_unit_of(target.pid) : "";
  bool told = unit.empty() ? port::ask_graceful_restart(target.pid)
                           : port::run_command({"systemctl", "reload", unit}).status == 0;
  if (!told) {
    outcome.note =
        (unit.empty() ? target.server_name + " could not be signalled" : "systemctl reload " + unit + " failed") +
        ": restart " + target.server_name + " to take the change on";
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto give_up = Clock::now() + std::chrono::seconds(readable_log ? kReloadWaitSeconds : 1);
  bool gone = false;
  while (Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (readable_log) {
      std::optional<std::string> written = log_after(target.error_log, offset);
      if (written && written->find(target.started_marker) != std::string::npos) {
        outcome.reloaded = true;
        return;
      }
    }
    // A server that restarts as a new process (a daemon forks again) says
    // so in its log later, on a busy machine seconds later: only the log
    // tells, until the wait is over.
    if (!port::process_alive(target.pid)) gone = true;
    if (gone && !readable_log) break;
  }
  if (gone) {
    outcome.note = target.server_name + " stopped when it was told to reload" + recorded_reason(target, offset);
    return;
  }
  if (readable_log) {
    outcome.note = target.server_name + " did not say it serves again within " + std::to_string(kReloadWaitSeconds) +
                   " seconds of the reload" + recorded_reason(target, offset);
    return;
  }
  outcome.reloaded = true;
}

}  // namespace installer
