/*
 * Converts text to and from the payment protocol's URL encoding. Encoding sends byte 08 out as
 * zero. Decoding turns every zero back into 08, so the two are symmetric for that byte.
 */
#include "shop/payment/url_coding.h"

#include <algorithm>

#include "base/ascii.h"
#include "primitives/hex.h"

namespace shop {

namespace {

constexpr char kBackspace = '\x08';

bool stays(char c) {
  return base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == '*' || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string url_encode(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (char c : text) {
    // Byte 08 is encoded as if it were zero, giving "%00".
    unsigned char byte = static_cast<unsigned char>(c == kBackspace ? 0 : c);
    if (stays(c)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      // High nibble first; for example, byte 0xE9 is written "%e9".
      encoded += primitives::hex_digit(byte >> 4);
      encoded += primitives::hex_digit(byte);
    }
  }
  return encoded;
}

std::string url_decode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c != '%') {
      decoded += c;
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      decoded += '%';
      ++i;
    } else if (i + 2 < text.size() && primitives::hex_value(text[i + 1]) >= 0 &&
               primitives::hex_value(text[i + 2]) >= 0) {
      decoded += static_cast<char>(primitives::hex_value(text[i + 1]) * 16 + primitives::hex_value(text[i + 2]));
      i += 2;
    } else {
      // A "%" that starts no escape is copied with up to two following characters. For "a%4", i is
      // 1 and kept is 1, so "%4" is copied.
      std::size_t kept = std::min<std::size_t>(2, text.size() - i - 1);
      decoded += text.substr(i, 1 + kept);
      i += kept;
    }
  }
  // Raw zero bytes in the input are replaced here too, not only decoded "%00".
  std::replace(decoded.begin(), decoded.end(), '\0', kBackspace);
  return decoded;
}

}  // namespace shop
