#include "shop/payment/mck_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "shop/payment/mck_state.h"
#include "shop/port/file.h"

namespace {

constexpr const char* kDefaultLog = "\\tmp\\CCMckLib.log";

long level_in_force() {
  const MckThreadState& state = mck_state();
  return state.config ? state.config->debug_level : state.debug_level_without_config;
}

std::string format_text(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

void append_to_log(const std::string& text) {
  const MckThreadState& state = mck_state();
  const std::string path = state.config && state.config->debug_file ? *state.config->debug_file : kDefaultLog;
  std::FILE* log = port::open_owner_only_file(path, "a");
  if (!log) return;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fclose(log);
}

}  // namespace

void mck_debug(int level, const char* format, ...) {
  long in_force = level_in_force();
  if (in_force == 0 || in_force < level) return;
  va_list arguments;
  va_start(arguments, format);
  std::string text = format_text(format, arguments);
  va_end(arguments);
  append_to_log(text);
}

void mck_error(const char* format, ...) {
  if (!mck_state().errors_to_debug_log || level_in_force() == 0) return;
  va_list arguments;
  va_start(arguments, format);
  std::string text = format_text(format, arguments);
  va_end(arguments);
  append_to_log("\nERROR: " + text + "\n");
}

std::string_view mck_shown_value(std::string_view name, std::string_view value, std::string_view mask) {
  for (std::string_view secret : {"card-", "check-", "cpi."})
    if (name.find(secret) != std::string_view::npos) return mask;
  for (std::string_view envelope : {"session-key", "message"})
    if (name == envelope) return mask;
  return value;
}
