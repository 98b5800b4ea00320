/*
 * Trims a text by searching it with string_view and returns views into that text.
 */
#include "base/trimmed.h"

namespace base {

std::string_view trimmed(std::string_view text, std::string_view around) {
  const std::size_t first = text.find_first_not_of(around);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(around) - first + 1);
}

std::string_view trimmed_end(std::string_view text, std::string_view around) {
  // If no character remains, npos + 1 wraps to 0 and the view is empty at the start.
  return text.substr(0, text.find_last_not_of(around) + 1);
}

}  // namespace base
