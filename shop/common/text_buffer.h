// Small string tools of the template formatter.
//
// `tb_putnum` appends a number as "%.2f". `tb_bracket` is "[" text "]".
// `tb_align` pads a text to `width` characters, left (0), centred (1, the
// odd blank going to the right) or right (2); a longer text is returned whole.
#pragma once
#include <string>
#include <string_view>

namespace shop {

using TextBuffer = std::string;

void tb_putnum(TextBuffer& buffer, double number);
std::string tb_bracket(std::string_view text);
std::string tb_align(std::string_view text, unsigned width, int alignment);

}  // namespace shop
