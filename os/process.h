// The running process: clock, identity, environment, working directory, end.
// Thin wrappers, so that the rest of the program never calls the system itself.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace os {

std::time_t now();
std::tm local_time(std::time_t when);
std::tm utc_time(std::time_t when);
long process_id();

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> env_var(const char* name);
// The process environment as "NAME=value" texts, in the process's order.
std::vector<std::string> environment();
// The current working directory, or an empty text when it cannot be told.
std::string current_directory();

// Flushes standard output and ends the process with `status`.
[[noreturn]] void end_process(int status);

// For a program that runs many requests in one process, as the fuzz targets
// do: `end_process` calls the handler after the flush instead of ending the
// process. The handler must not return; the fuzz targets throw an exception
// of their own, which unwinds the run. Without a handler (nullptr, the
// default) the process ends. Like the end it stands in for, the handler
// belongs to the whole process.
using ProcessEndHandler = void (*)(int status);
void set_process_end_handler(ProcessEndHandler handler);

}  // namespace os
