// The merchant's logs: "access_log" and "error_log" in the database directory.
//
// A log line is "[dd/mm/yy hh:mm:ss] host TAG message" in local time, where yy
// counts years since 1900 (100 in 2000) and host is REMOTE_HOST (at most 255
// characters) or "unknown". Each line opens, appends and closes its file, so
// a run that ends early loses nothing. Until `set_log_names` has run, and
// whenever a log cannot be opened, lines are skipped without a word.
// Messages are cut to 2047 characters.
//
// The names are process-wide on purpose: every layer logs, often on a path
// that ends the run, and the names are fixed once per run before the command.
#pragma once
#include <string>

namespace shop {

void set_log_names(const std::string& database_dir);
void clear_log_names();

void log_access(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log_error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace shop
