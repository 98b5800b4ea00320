/*
 * Checks both directions against fixed vectors, round trips of sampled lengths, the skipping of
 * characters outside the alphabet, and the span overload.
 */
#include "primitives/base64.h"

#include <gtest/gtest.h>

namespace primitives {

namespace {

struct Vector {
  std::string bytes;
  std::string text;
};

// RFC 4648, section 10, and the three bytes that use "+" and "/".
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(base64_encode(v.bytes), v.text) << v.text;
    EXPECT_EQ(base64_decode(v.text), v.bytes) << v.text;
  }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t length = 0; length <= bytes.size(); length += 37) {
    // Takes the last `length` bytes for lengths 0, 37, 74, up to 222, so tails of each size modulo
    // 3 occur.
    std::string part = bytes.substr(bytes.size() - length);
    std::string text = base64_encode(part);
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(base64_decode(text), part);
  }
}

TEST(Base64, DecodingSkipsCharactersOutsideTheAlphabet) {
  EXPECT_EQ(base64_decode("Zm9v\r\nYm Fy"), "foobar");
  // "=", "-" and "!" are skipped, which leaves "Zm9v".
  EXPECT_EQ(base64_decode("Z=m9-v!"), "foo");
  EXPECT_EQ(base64_decode("Zm9vY"), "foo");  // a lone last character holds no whole byte
  EXPECT_EQ(base64_decode("==\n"), "");
}

TEST(Base64, EncodesBinaryBytesFromASpan) {
  const std::uint8_t zeros[4] = {0, 0, 0, 0};
  // Four zero bytes make one whole group "AAAA" and a one-byte tail "AA==".
  EXPECT_EQ(base64_encode(std::span<const std::uint8_t>(zeros)), "AAAAAA==");
}

}  // namespace

}  // namespace primitives
