/*
 * Tests the CRC-24 primitive against known answers. It also tests armour_message on one-part
 * output, on the split into parts at the default 720 lines with a CRC per part, and on raising the
 * lines per part to fit 99 parts.
 */
#include "shop/crypt/armour.h"

#include <gtest/gtest.h>

#include "primitives/crc24.h"

namespace shop {

namespace {

TEST(Crc24, KnownAnswers) {
  EXPECT_EQ(primitives::crc24(""), 0xB704CEu);
  EXPECT_EQ(primitives::crc24("123456789"), 0x21CF02u);
  // Feeding "12345" and then "6789" through crc24_update must give the same CRC as the whole
  // string at once.
  EXPECT_EQ(primitives::crc24_update(primitives::crc24("12345"), "6789"), 0x21CF02u);
}

TEST(Armour, ShortMessageInOnePart) {
  std::string hundred;
  // Bytes 0 to 99 make two full 48-byte lines and a last line of 4 bytes, which ends in base64
  // padding.
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>(i);
  struct Case {
    std::string message;
    const char* text;
  } cases[] = {
      {"\x01\x02\x03", "-----BEGIN PGP MESSAGE-----\nVersion: 2.6.2i\n\nAQID\n=Z2GT\n-----END PGP MESSAGE-----\n"},
      {hundred,
       "-----BEGIN PGP MESSAGE-----\nVersion: 2.6.2i\n\n"
       "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
       "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f\n"
       "YGFiYw==\n=ojIo\n-----END PGP MESSAGE-----\n"},
  };
  for (const Case& c : cases) {
    Armour armour = armour_message(c.message);
    EXPECT_EQ(armour.text, c.text);
    EXPECT_EQ(armour.raised_lines_per_part, 0);
  }
}

// Counts overlapping occurrences too, since each search resumes one character after the previous
// hit.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Armour, SplitsAfter720LinesWithACrcPerPart) {
  std::string full(34560, 'm');
  Armour one = armour_message(full);
  EXPECT_EQ(count(one.text, "-----BEGIN PGP MESSAGE-----\n"), 1u);
  // 34560 bytes are exactly 720 lines, so there is one part; the 5 other line ends belong to
  // BEGIN, Version, the empty line, the CRC and END.
  EXPECT_EQ(count(one.text, "\n"), 720u + 5);

  // One byte more gives two parts, each with the CRC of its own bytes.
  auto crc_line = [](std::string_view bytes) {
    std::string text = armour_message(bytes).text;
    // Takes the CRC line, "=" with four characters and its line end, from a one-part armour of the
    // same bytes, so each part's own CRC can be compared.
    return text.substr(text.rfind("\n=") + 1, 6);
  };
  std::string two = armour_message(full + "!").text;
  EXPECT_TRUE(two.starts_with("-----BEGIN PGP MESSAGE, PART 01/02-----\nVersion: 2.6.2i\n\n"));
  EXPECT_TRUE(two.ends_with("\n" + crc_line(full) + "-----END PGP MESSAGE, PART 01/02-----\n\n" +
                            "-----BEGIN PGP MESSAGE, PART 02/02-----\n\nIQ==\n" + crc_line("!") +
                            "-----END PGP MESSAGE, PART 02/02-----\n"));
  // Part one has 720 body lines plus BEGIN, Version, the empty line, CRC, END and the separating
  // empty line, 726 in all; part two has one body line plus BEGIN, the empty line, CRC and END.
  EXPECT_EQ(count(two, "\n"), 726u + 5);
}

TEST(Armour, TooFewLinesPerPartAreRaisedToFit99Parts) {
  std::string message(100 * 48, 'x');  // 100 lines
  Armour armour = armour_message(message, 1);
  // 100 lines at 1 a part would need 100 parts, so per_part becomes (100 + 98) / 99 = 2, which
  // gives 50 parts.
  EXPECT_EQ(armour.raised_lines_per_part, 2);  // ((4800 + 47) / 48 + 98) / 99
  EXPECT_NE(armour.text.find("PART 50/50-----"), std::string::npos);
  // 99 lines still fit in 99 parts of one line, so nothing is raised.
  EXPECT_EQ(armour_message(std::string(99 * 48, 'x'), 1).raised_lines_per_part, 0);
}

}  // namespace

}  // namespace shop
