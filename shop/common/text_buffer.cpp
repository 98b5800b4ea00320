/*
 * Formats numbers, brackets and padded fields for the template formatter, building each result as
 * a `std::string`.
 */
#include "shop/common/text_buffer.h"

#include <cstdio>

namespace shop {

void tb_putnum(TextBuffer& buffer, double number) {
  char formatted[512];
  // "%.2f" rounds to two places, so 3.14159 becomes "3.14". The 512-byte buffer bounds the text of
  // a very large number.
  std::snprintf(formatted, sizeof formatted, "%.2f", number);
  buffer.append(formatted);
}

std::string tb_bracket(std::string_view text) {
  std::string result = "[";
  result.append(text).push_back(']');
  return result;
}

std::string tb_align(std::string_view text, unsigned width, int alignment) {
  if (text.size() >= width) return std::string(text);
  std::size_t spare = width - text.size();
  // Centring puts spare/2 blanks in front: "abc" at width 6 has 3 spare, so 1 goes before and 2
  // after. Any alignment other than 1 or 2 means left.
  std::size_t leading = alignment == 1 ? spare / 2 : alignment == 2 ? spare : 0;
  std::string result(leading, ' ');
  result.append(text);
  // `resize` pads the right side with blanks up to `width`.
  result.resize(width, ' ');
  return result;
}

}  // namespace shop
