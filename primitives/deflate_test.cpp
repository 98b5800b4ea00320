#include "primitives/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>

namespace primitives {

namespace {

// Inflates a raw deflate stream with zlib's 8 KiB window. The output space is
// handed over one byte at a time, so every back-reference must be served from
// zlib's window: one that reaches farther than 8 KiB fails the stream.
std::optional<std::string> inflate_with_window(const std::string& stream, int window_bits = 13) {
  z_stream z{};
  if (inflateInit2(&z, -window_bits) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    unsigned char byte;
    z.next_out = &byte;
    z.avail_out = 1;
    status = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) out += static_cast<char>(byte);
  }
  bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string order_text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += "Item " + std::to_string(line * 37 % 101) + ": Widget, quantity " + std::to_string(line % 7) + ", price " +
            std::to_string(line * 13 % 500) + ".00\r\n";
  text.resize(size);
  return text;
}

TEST(Deflate, ZlibInflatesOurStreamsWithAn8KiBWindow) {
  struct Case {
    const char* name;
    std::string data;
    double max_ratio;  // compressed size over input size
  } cases[] = {
      {"empty", "", 0},
      {"one byte", "x", 0},
      {"repetitive", std::string(100000, 'a'), 0.01},
      {"order text 100 KB", order_text(100000), 0.2},
      {"random 100 KB", random_bytes(100000, 7), 1.001},
      {"random block repeated at the window's distance",
       [] {
         std::string r = random_bytes(8192, 1);
         return r + r;
       }(),
       0.6},
      {"random block repeated just beyond the window",
       [] {
         std::string r = random_bytes(8193, 2);
         return r + r;
       }(),
       1.001},
  };
  for (const Case& c : cases) {
    std::string compressed = deflate(c.data);
    std::optional<std::string> inflated = inflate_with_window(compressed);
    ASSERT_TRUE(inflated.has_value()) << c.name;
    EXPECT_EQ(*inflated, c.data) << c.name;
    if (c.max_ratio > 0) {
      EXPECT_LE(compressed.size(), c.data.size() * c.max_ratio + 16) << c.name;
    }
  }
}

// The check above must be able to fail: a stream whose one back-reference
// reaches 9000 bytes back is refused with the 8 KiB window and inflates with
// a 32 KiB one.
TEST(Deflate, WindowCheckRefusesAFartherReference) {
  std::string literal = random_bytes(9000, 3);
  std::string stream;
  stream += '\0';  // stored block, not final
  stream += static_cast<char>(9000 & 0xff);
  stream += static_cast<char>(9000 >> 8);
  stream += static_cast<char>(~9000 & 0xff);
  stream += static_cast<char>((~9000 >> 8) & 0xff);
  stream += literal;
  std::uint64_t bits = 0;
  int count = 0;
  auto put = [&](std::uint64_t value, int n) {
    bits |= value << count;
    count += n;
  };
  put(1, 1);             // final
  put(1, 2);             // fixed codes
  put(0b1000000, 7);     // length symbol 257 (length 3): code 0000001, sent most significant first
  put(0b01011, 5);       // distance symbol 26 (8193 and up): code 11010 reversed
  put(9000 - 8193, 12);  // extra distance bits
  put(0, 7);             // end of block
  for (int i = 0; i < count; i += 8) stream += static_cast<char>(bits >> i);
  std::optional<std::string> wide = inflate_with_window(stream, 15);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(*wide, literal + literal.substr(0, 3));
  EXPECT_FALSE(inflate_with_window(stream).has_value());
}

}  // namespace

}  // namespace primitives
