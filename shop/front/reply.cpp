/*
 * Formats printf-style text on top of each reply's own write, writes the held text in one piece,
 * and lets a stream reply hand bytes straight to fwrite.
 */
#include "shop/front/reply.h"

#include <cstdarg>

namespace shop {

void Reply::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    // Sized as the measured length plus the terminating NUL, which is then dropped, so a formatted
    // '\0' stays: "a%cb" gives 3 bytes.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    write(text);
  }
  va_end(args);
}

void Reply::write_held() {
  if (!held_.empty()) write(held_);
}

void StreamReply::write(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream_);
}

}  // namespace shop
