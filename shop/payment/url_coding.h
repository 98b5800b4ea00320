// URL encoding of one text, as the payment protocol writes it.
//
// `url_encode`: letters, digits and "*-._" stay; a blank becomes "+"; every
// other byte becomes "%" and two lower-case hexadecimal digits. The byte 08
// is written "%00" (the decoder turns "%00" back into 08, so that no decoded
// text holds a zero byte).
//
// `url_decode`: "+" becomes a blank; "%" and two hexadecimal digits (either
// case) become that byte; "%%" becomes "%"; any other "%" stays as it is,
// together with the (at most two) characters after it. No decoded text holds
// a zero byte: every zero, "%00" or a raw zero byte in the text, becomes 08,
// so that a text is never cut short where it is later taken as a C string.
#pragma once
#include <string>
#include <string_view>

namespace shop {

std::string url_encode(std::string_view text);
std::string url_decode(std::string_view text);

}  // namespace shop
