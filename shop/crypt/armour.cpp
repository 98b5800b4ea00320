/*
 * Turns a binary message into RFC 1991 ASCII armour. armour_message first works out how many
 * 48-byte lines and parts the message needs. Then, for each part, it writes the BEGIN marker, the
 * base64 body from body_lines, the CRC line from crc_line over that part's bytes alone, and the
 * END marker.
 */
#include "shop/crypt/armour.h"

#include <cstdio>

#include "primitives/base64.h"
#include "primitives/crc24.h"

namespace shop {

namespace {

constexpr std::size_t kBytesPerLine = 48;

// The 24-bit CRC is split high byte first into three bytes, and three bytes encode to exactly four
// base64 characters with no padding.
std::string crc_line(std::string_view bytes) {
  std::uint32_t crc = primitives::crc24(bytes);
  const char raw[3] = {static_cast<char>(crc >> 16), static_cast<char>(crc >> 8), static_cast<char>(crc)};
  return "=" + primitives::base64_encode(std::string_view(raw, 3)) + "\n";
}

// Each 48-byte slice becomes one 64-character line; the last slice may be shorter and padded, and
// an empty input gives no lines at all.
std::string body_lines(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine)
    out += primitives::base64_encode(bytes.substr(at, kBytesPerLine)) + "\n";
  return out;
}

std::string marker(const char* word, int part, int parts) {
  char line[64];
  if (parts == 1)
    std::snprintf(line, sizeof line, "-----%s PGP MESSAGE-----\n", word);
  else
    std::snprintf(line, sizeof line, "-----%s PGP MESSAGE, PART %02d/%02d-----\n", word, part, parts);
  return line;
}

}  // namespace

Armour armour_message(std::string_view message, int lines_per_part) {
  Armour armour;
  // Rounds up, e.g. 100 bytes give (100 + 47) / 48 = 2 lines of 48 bytes and a third for the last
  // 4 bytes, so 3.
  std::size_t lines = (message.size() + kBytesPerLine - 1) / kBytesPerLine;
  std::size_t per_part = lines_per_part > 0 ? static_cast<std::size_t>(lines_per_part) : 1;
  std::size_t parts = lines == 0 ? 1 : (lines + per_part - 1) / per_part;
  // The part numbers must stay at two digits, e.g. 150 lines at 1 a part: per_part becomes (150 +
  // 98) / 99 = 2 and parts (150 + 1) / 2 = 75, which can never exceed 99.
  if (parts >= 100) {
    per_part = (lines + 98) / 99;
    parts = (lines + per_part - 1) / per_part;
    armour.raised_lines_per_part = static_cast<int>(per_part);
  }
  std::size_t part_bytes = per_part * kBytesPerLine;
  for (std::size_t part = 1; part <= parts; ++part) {
    // std::min keeps the start of substr inside the message, since substr throws std::out_of_range
    // for a start past the end.
    std::string_view bytes = message.substr(std::min(message.size(), (part - 1) * part_bytes), part_bytes);
    armour.text += marker("BEGIN", static_cast<int>(part), static_cast<int>(parts));
    if (part == 1) armour.text += "Version: 2.6.2i\n";
    armour.text += "\n" + body_lines(bytes) + crc_line(bytes);
    armour.text += marker("END", static_cast<int>(part), static_cast<int>(parts));
    if (part < parts) armour.text += "\n";
  }
  return armour;
}

}  // namespace shop
