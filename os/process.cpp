/*
 * Wraps the C and POSIX calls for time, process id, environment and working directory. end_process
 * flushes output and then either calls the one process-wide handler or exits.
 */
#include "os/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace os {

std::time_t now() { return std::time(nullptr); }

std::tm local_time(std::time_t when) {
  std::tm result{};
  ::localtime_r(&when, &result);
  return result;
}

std::tm utc_time(std::time_t when) {
  std::tm result{};
  ::gmtime_r(&when, &result);
  return result;
}

long process_id() { return static_cast<long>(::getpid()); }

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  // Stops at the null entry that ends the array, and also copes with a null environ.
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::string current_directory() {
  // getcwd fails for a directory path of 4096 bytes or more, which gives the empty text.
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return {};
  // Trims the buffer to the terminator that getcwd wrote.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

namespace {
ProcessEndHandler process_end_handler = nullptr;
}  // namespace

void set_process_end_handler(ProcessEndHandler handler) { process_end_handler = handler; }

void end_process(int status) {
  // The flush comes before the handler, so buffered output is written even when the handler throws
  // instead of exiting.
  std::fflush(stdout);
  if (process_end_handler) process_end_handler(status);
  std::exit(status);
}

}  // namespace os
