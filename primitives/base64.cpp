/*
 * Encodes three input bytes at a time as four alphabet characters and pads a last group of one or
 * two bytes with "=". Decodes by shifting the six-bit values that `sextet` returns into `group`,
 * which gives up three bytes after every fourth character.
 */
#include "primitives/base64.h"

namespace primitives {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Exact output size: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[group >> shift & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A tail of one byte such as "f" (102) gives group 102 << 16, whose top two sextets 25 and 32
    // are "Zg", followed by "==".
    std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string base64_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    int value = sextet(c);
    // Padding, blanks, line breaks and any other byte are skipped here without ending the loop, so
    // decoding has no failure case.
    if (value < 0) continue;
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
      group = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits, so the byte is group >> 4: "Zg" gives (25 << 6 | 32) >>
  // 4 = 102. Three hold 18 bits, with the first byte at >> 10 and the second at >> 2, and the last
  // 2 bits are dropped.
  if (count >= 2) bytes += static_cast<char>(group >> (6 * count - 8));
  if (count == 3) bytes += static_cast<char>(group >> 2);
  return bytes;
}

}  // namespace primitives
