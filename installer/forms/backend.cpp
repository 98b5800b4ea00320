/*
 * Rewrites the line endings of a message text as "\n", so a backend shows each line break once.
 */
#include "installer/forms/backend.h"

namespace installer::forms {

std::string message_lines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      // Only a carriage return and a line feed next to each other make one break: "a\r\nb" gives
      // one break, "a\n\nb" gives two.
      const bool pair = i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c;
      if (pair) ++i;
      lines.push_back('\n');
    } else {
      lines.push_back(c);
    }
  }
  return lines;
}

}  // namespace installer::forms
