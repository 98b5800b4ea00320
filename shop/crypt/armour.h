// The ASCII armour of a binary message (RFC 1991), type "MESSAGE".
//
// The message goes out in base64, 48 bytes (64 characters) a line, followed
// by "=" and the CRC-24 of the bytes in four base64 characters, between
// "-----BEGIN PGP MESSAGE-----" with a "Version: 2.6.2i" line and an empty
// line, and "-----END PGP MESSAGE-----". Lines end in "\n".
//
// A message of more than `lines_per_part` lines is split into parts: each
// begins "-----BEGIN PGP MESSAGE, PART nn/mm-----" (the version line only in
// the first), has its own CRC over its own bytes, and ends
// "-----END PGP MESSAGE, PART nn/mm-----" and an empty line, but the last
// part without the empty line. When 100 parts or more would be needed, the
// lines per part are raised to fit 99 parts and `raised_lines_per_part` tells
// the new count (0 when unchanged).
#pragma once
#include <string>
#include <string_view>

namespace shop {

constexpr int kDefaultArmorLines = 720;

struct Armour {
  std::string text;
  int raised_lines_per_part = 0;
};

Armour armour_message(std::string_view message, int lines_per_part = kDefaultArmorLines);

}  // namespace shop
