/*
 * Writes the payment client's debug and error entries. Each call checks the level in force,
 * formats its printf-style arguments into one string and appends that string to the log file. The
 * file is opened and closed again for every entry.
 */
#include "shop/payment/mck_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "os/file.h"

namespace shop {

namespace {

// Once a configuration record exists, its DEBUG_LEVEL rules and the level set for the time without
// a record no longer counts.
long level_in_force(const MckLog& log) { return log.config ? log.config->debug_level : log.level_without_config; }

std::string format_text(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  // This first pass only measures the text. It runs on a copy because it consumes the argument
  // list, which the second pass still needs.
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The size passed includes room for the terminating zero that vsnprintf writes; that zero lands
  // on the string's own terminator slot.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

void append_to_log(const MckLog& log, const std::string& text) {
  std::FILE* file = nullptr;
  if (log.config && log.config->debug_file)
    file = os::open_owner_only_file(*log.config->debug_file, "a");
  else if (!log.default_file.empty())
    file = os::open_owner_only_file(log.default_file, "a", os::Links::kRefuse);
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

}  // namespace

void mck_debug(const MckLog& log, int level, const char* format, ...) {
  long in_force = level_in_force(log);
  // For example, with level 2 in force, level 1 and 2 entries are written and level 3 entries are
  // dropped.
  if (in_force == 0 || in_force < level) return;
  va_list arguments;
  va_start(arguments, format);
  std::string text = format_text(format, arguments);
  va_end(arguments);
  append_to_log(log, text);
}

void mck_error(const MckLog& log, const char* format, ...) {
  if (!log.errors_on || level_in_force(log) == 0) return;
  va_list arguments;
  va_start(arguments, format);
  std::string text = format_text(format, arguments);
  va_end(arguments);
  append_to_log(log, "\nERROR: " + text + "\n");
}

std::string_view mck_shown_value(std::string_view name, std::string_view value, std::string_view mask) {
  for (std::string_view secret : {"card-", "check-", "cpi."})
    if (name.find(secret) != std::string_view::npos) return mask;
  for (std::string_view envelope : {"session-key", "message"})
    if (name == envelope) return mask;
  return value;
}

}  // namespace shop
