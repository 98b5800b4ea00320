/*
 * Compresses with one `Matcher` over the whole input, so back-references may cross block
 * boundaries. Blocks must be tokenised in order, because the matcher only inserts positions into
 * its hash chains as it passes them. Each 32768-byte block's tokens are costed under the fixed
 * Huffman codes and compared with a stored copy, and `BitWriter` packs the cheaper form least
 * significant bit first.
 */
#include "primitives/deflate.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace primitives {

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
// 32768 fits in a stored block's 16-bit length.
constexpr std::size_t kBlockBytes = 32768;  // input bytes per block (a stored block holds 65535)
// Limits the work per position on repetitive input, at the cost of sometimes missing a longer
// match deeper in the chain.
constexpr int kMaxChain = 256;              // candidates tried per position
constexpr int kHashBits = 14;

// Base and extra-bit count for length symbols 257 to 285. Length 12 maps to index 8, base 11 with
// one extra bit of value 1, which is symbol 265.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance 8192, the window, maps to index 25, base 6145, with 11 extra bits of value 2047.
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Matches are at least 3 long, so a length of 0 marks a literal without ambiguity.
struct Token {
  std::uint16_t length;    // 0 for a literal
  std::uint16_t distance;  // or the literal byte
};

class BitWriter {
 public:
  // Writes `count` bits of `value`, least significant first.
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      // A new byte is started whenever the previous one is full or the writer was just aligned.
      if (used_ == 0) out_ += '\0';
      if (value >> i & 1) out_.back() = static_cast<char>(out_.back() | 1 << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // Writes a Huffman code, most significant bit first.
  void code(std::uint32_t value, int count) {
    // Huffman codes are defined from their top bit, while `bits` packs from the bottom, so the
    // code is fed one bit at a time in reverse.
    for (int i = count - 1; i >= 0; --i) bits(value >> i & 1, 1);
  }
  // The rest of the current byte stays zero. `byte` appends whole bytes without touching `used_`,
  // so it is only valid right after `align`.
  void align() { used_ = 0; }
  void byte(std::uint8_t value) { out_ += static_cast<char>(value); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  int used_ = 0;
};

int length_symbol(std::size_t length) {
  int symbol = 28;
  while (kLengthBase[symbol] > length) --symbol;
  return symbol;
}

int distance_symbol(std::size_t distance) {
  int symbol = 29;
  while (kDistanceBase[symbol] > distance) --symbol;
  return symbol;
}

// Fixed code lengths: symbols 0 to 143 take 8 bits, 144 to 255 take 9, 256 to 279 take 7, and 280
// to 287 take 8.
int fixed_literal_bits(int symbol) {
  if (symbol < 144) return 8;
  if (symbol < 256) return 9;
  if (symbol < 280) return 7;
  return 8;
}

void write_fixed_literal(BitWriter& out, int symbol) {
  // 'A' (65) goes out as 0x71 in 8 bits, and end of block (256) as seven zero bits.
  if (symbol < 144)
    out.code(0x30 + symbol, 8);
  else if (symbol < 256)
    out.code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    out.code(symbol - 256, 7);
  else
    out.code(0xc0 + symbol - 280, 8);
}

std::size_t fixed_block_bits(const std::vector<Token>& tokens) {
  std::size_t bits = 3 + 7;  // header and end of block
  for (const Token& t : tokens) {
    if (t.length == 0) {
      bits += static_cast<std::size_t>(fixed_literal_bits(t.distance));
    } else {
      // A match costs its length code, the length extra bits, a 5-bit distance code and the
      // distance extra bits.
      int l = length_symbol(t.length);
      bits += static_cast<std::size_t>(fixed_literal_bits(257 + l) + kLengthExtra[l] + 5 +
                                       kDistanceExtra[distance_symbol(t.distance)]);
    }
  }
  return bits;
}

void write_fixed_block(BitWriter& out, const std::vector<Token>& tokens, bool last) {
  out.bits(last ? 1 : 0, 1);
  // Block type 01 selects the fixed codes.
  out.bits(1, 2);
  for (const Token& t : tokens) {
    if (t.length == 0) {
      write_fixed_literal(out, t.distance);
      continue;
    }
    int l = length_symbol(t.length);
    write_fixed_literal(out, 257 + l);
    out.bits(t.length - kLengthBase[l], kLengthExtra[l]);
    int d = distance_symbol(t.distance);
    out.code(static_cast<std::uint32_t>(d), 5);
    out.bits(t.distance - kDistanceBase[d], kDistanceExtra[d]);
  }
  write_fixed_literal(out, 256);
}

void write_stored_block(BitWriter& out, std::string_view bytes, bool last) {
  out.bits(last ? 1 : 0, 1);
  out.bits(0, 2);
  out.align();
  // The block holds at most `kBlockBytes`, so the size fits 16 bits; LEN and NLEN follow
  // little-endian.
  auto size = static_cast<std::uint16_t>(bytes.size());
  out.byte(static_cast<std::uint8_t>(size));
  out.byte(static_cast<std::uint8_t>(size >> 8));
  out.byte(static_cast<std::uint8_t>(~size));
  out.byte(static_cast<std::uint8_t>(~size >> 8));
  for (char c : bytes) out.byte(static_cast<std::uint8_t>(c));
}

// Greedy LZ77 over hash chains. The chains remember every position; a
// candidate farther back than the window ends the search.
class Matcher {
 public:
  explicit Matcher(std::string_view data)
      : data_(data), head_(std::size_t{1} << kHashBits, kNone), previous_(data.size(), kNone) {}

  std::vector<Token> tokens(std::size_t begin, std::size_t end) {
    std::vector<Token> out;
    std::size_t pos = begin;
    while (pos < end) {
      std::size_t best_length = 0;
      std::size_t best_distance = 0;
      // Hashing reads three bytes, so the last two positions of a block are always literals.
      if (end - pos >= kMinMatch) {
        // A match may not run past the end of the block or beyond 258.
        std::size_t limit = std::min(kMaxMatch, end - pos);
        int chain = kMaxChain;
        for (std::size_t candidate = head_[hash(pos)]; candidate != kNone && chain-- > 0;
             candidate = previous_[candidate]) {
          std::size_t distance = pos - candidate;
          // Positions enter the chains in rising order, so each chain runs backwards; once one
          // candidate is past the window, every later one is too.
          if (distance > kDeflateWindow) break;
          std::size_t length = 0;
          while (length < limit && data_[candidate + length] == data_[pos + length]) ++length;
          // The strict comparison keeps the nearest of equally long candidates.
          if (length > best_length) {
            best_length = length;
            best_distance = distance;
            if (length == limit) break;
          }
        }
      }
      std::size_t step = 1;
      if (best_length >= kMinMatch) {
        out.push_back({static_cast<std::uint16_t>(best_length), static_cast<std::uint16_t>(best_distance)});
        step = best_length;
      } else {
        out.push_back({0, static_cast<std::uint8_t>(data_[pos])});
      }
      // Each position covered by the token is inserted, including those inside a match, so later
      // searches can reach them.
      for (std::size_t i = 0; i < step; ++i, ++pos) insert(pos);
    }
    return out;
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  std::size_t hash(std::size_t pos) const {
    std::uint32_t h = static_cast<std::uint8_t>(data_[pos]) << 16 | static_cast<std::uint8_t>(data_[pos + 1]) << 8 |
                      static_cast<std::uint8_t>(data_[pos + 2]);
    // Multiplies the three bytes by a constant and keeps the top 14 bits, giving a bucket from 0
    // to 16383.
    return (h * 2654435761u) >> (32 - kHashBits);
  }

  void insert(std::size_t pos) {
    // Positions within two bytes of the input's end cannot be hashed.
    if (data_.size() - pos < kMinMatch) return;
    std::size_t h = hash(pos);
    previous_[pos] = head_[h];
    head_[h] = pos;
  }

  std::string_view data_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> previous_;
};

}  // namespace

std::string deflate(std::string_view data) {
  BitWriter out;
  if (data.empty()) {
    // Empty input gives 10 bits, a header and end of block, which makes two bytes.
    write_fixed_block(out, {}, true);
    return out.take();
  }
  Matcher matcher(data);
  for (std::size_t begin = 0; begin < data.size(); begin += kBlockBytes) {
    std::size_t end = std::min(begin + kBlockBytes, data.size());
    bool last = end == data.size();
    std::vector<Token> tokens = matcher.tokens(begin, end);
    // Three header bits, up to 7 padding bits, 32 bits of LEN and NLEN, and 8 bits per byte.
    std::size_t stored_bits = 3 + 7 + 32 + 8 * (end - begin);  // at most 7 bits of alignment
    // On a tie the fixed block is written.
    if (fixed_block_bits(tokens) <= stored_bits)
      write_fixed_block(out, tokens, last);
    else
      write_stored_block(out, data.substr(begin, end - begin), last);
  }
  return out.take();
}

}  // namespace primitives
