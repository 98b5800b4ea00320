/*
 * Appends timestamped lines to the merchant's two logs. The log names are process-wide optionals
 * that `set_log_names` fills and `clear_log_names` empties. Both `log_access` and `log_error`
 * route through one writer, which formats the message, then opens the file, appends the line and
 * closes it again.
 */
#include "shop/common/log.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "base/paths.h"
#include "os/file.h"
#include "os/process.h"

namespace shop {

namespace {

constexpr int kMessageBufferSize = 2048;
constexpr std::size_t kHostMaxChars = 255;

std::optional<std::string> access_log_name;
std::optional<std::string> error_log_name;

// The message is formatted before the name is checked, into a 2048-byte buffer, so `vsnprintf`
// cuts it to 2047 characters.
void append_log_line(const std::optional<std::string>& log_name, const char* tag, const char* format, va_list args) {
  char message[kMessageBufferSize];
  std::vsnprintf(message, sizeof message, format, args);
  // An empty name, or a file that will not open, ends the call without any report.
  if (!log_name) return;
  std::FILE* file = os::open_file(*log_name, "a");
  if (!file) return;
  std::tm local = os::local_time(os::now());
  // An unset REMOTE_HOST becomes "unknown". A longer host is cut to 255 characters so the line
  // stays bounded.
  std::string host = os::env_var("REMOTE_HOST").value_or("unknown").substr(0, kHostMaxChars);
  // `tm_year` is printed as is, so the year shows as years since 1900 (126 in 2026).
  std::fprintf(file, "[%02d/%02d/%02d %02d:%02d:%02d] %s %s %s\n", local.tm_mday, local.tm_mon + 1, local.tm_year,
               local.tm_hour, local.tm_min, local.tm_sec, host.c_str(), tag, message);
  std::fclose(file);
}

}  // namespace

// `join_path` puts the database directory together with the fixed names "access_log" and
// "error_log".
void set_log_names(const std::string& database_dir) {
  access_log_name = base::join_path(database_dir, "access_log");
  error_log_name = base::join_path(database_dir, "error_log");
}

// After this, every log line is skipped until names are set again.
void clear_log_names() {
  access_log_name.reset();
  error_log_name.reset();
}

// The va_list is started here and handed down, since a variadic call cannot forward its `...`
// directly.
void log_access(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_log_line(access_log_name, tag, format, args);
  va_end(args);
}

void log_error(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_log_line(error_log_name, tag, format, args);
  va_end(args);
}

}  // namespace shop
