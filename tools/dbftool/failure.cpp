/*
 * Keeps one pending file path in process-wide state and sends every failure through end_with.
 * end_with removes that file, prints the message after "dbftool: " on standard error and ends the
 * process with status 1. Both fail and the table layer's fatal reports take this route once
 * take_over_table_errors has installed the reporter, so it has to run before any table call.
 */
#include "tools/dbftool/failure.h"

#include <cstdio>
#include <string_view>

#include "base/fatal.h"
#include "os/file.h"
#include "os/process.h"

namespace dbftool {

namespace {

// This is set by remove_on_failure, and an empty value means there is no file to remove.
std::string unfinished_file;

[[noreturn]] void end_with(std::string_view message) {
  if (!unfinished_file.empty()) os::remove_file(unfinished_file);
  std::fprintf(stderr, "dbftool: %.*s\n", static_cast<int>(message.size()), message.data());
  os::end_process(1);
}

// An error's text is "ERROR: <text>" or "ASSERT: <text>" and a line end.
void report_table_error(base::EndKind kind, std::string_view text) {
  // Only for errors, everything up to the first ": " is dropped, so "ERROR: bad: x\n" becomes
  // "bad: x"; assertion texts keep their prefix.
  if (std::size_t colon = text.find(": "); kind == base::EndKind::kError && colon != std::string_view::npos)
    text.remove_prefix(colon + 2);
  if (text.ends_with('\n')) text.remove_suffix(1);
  end_with(text);
}

}  // namespace

void take_over_table_errors() {
  base::set_end_reporter(report_table_error);
  install_out_of_memory_handler();
}

void fail(const std::string& message) { end_with(message); }

void remove_on_failure(const std::string& path) { unfinished_file = path; }

}  // namespace dbftool
