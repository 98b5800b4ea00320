/*
 * Tests bytes conversion, known products and modular powers, and compares `divide` with
 * libcrypto's BN_div on 5000 random operand pairs. Operands pass between the two libraries as
 * big-endian bytes, and results are compared as hex text.
 */
#include "primitives/bignum.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>
#include <random>

#include "tests/support/hex.h"

namespace primitives {

namespace {

Bignum hex_number(std::string_view hex) { return bignum_from_bytes(from_hex(hex)); }
std::string hex_of(const Bignum& n) { return to_hex(bignum_to_bytes(n)); }

// 2^bits - 1 - `less`, for a `less` below 256.
Bignum power_of_two_minus(int bits, unsigned char less) {
  // For bits 9 and less 1, this makes two bytes: a top byte of 0x01 and a last byte of 0xfe, so
  // 0x01fe = 510 = 2^9 - 2.
  std::string bytes((bits + 7) / 8, '\xff');
  if (bits % 8) bytes[0] = static_cast<char>((1 << bits % 8) - 1);
  bytes.back() = static_cast<char>(0xff - less);
  return bignum_from_bytes(bytes);
}
Bignum power_of_two_minus_one(int bits) { return power_of_two_minus(bits, 0); }

// Quotient and remainder as libcrypto computes them, in hex.
std::pair<std::string, std::string> reference_division(const Bignum& dividend, const Bignum& divisor) {
  using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
  auto bn = [](const Bignum& n) {
    const std::string bytes = bignum_to_bytes(n);
    return BnPtr(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr),
        BN_free);
  };
  auto hex = [](const BIGNUM* n) {
    std::string bytes(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
    return to_hex(bytes);
  };
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr quotient(BN_new(), BN_free), remainder(BN_new(), BN_free);
  // The dividend and divisor BIGNUMs are temporaries that are freed at the end of this statement,
  // after BN_div has used them.
  BN_div(quotient.get(), remainder.get(), bn(dividend).get(), bn(divisor).get(), ctx.get());
  // A zero result has BN_num_bytes 0, as bignum_to_bytes gives "" for a zero Bignum, so both sides
  // pass the same empty string to to_hex.
  return {hex(quotient.get()), hex(remainder.get())};
}

TEST(Bignum, BytesRoundTripWithoutLeadingZeros) {
  // Bytes 00 00 01 00 are 256, which has 9 bits; the leading zero bytes leave no limbs behind.
  EXPECT_EQ(bit_length(bignum_from_bytes(std::string("\0\0\x01\x00", 4))), 9u);
  EXPECT_TRUE(is_zero(bignum_from_bytes(std::string(5, '\0'))));
  EXPECT_EQ(bignum_to_bytes(bignum_from_bytes(std::string("\0\x12\x34", 3))), "\x12\x34");
  EXPECT_EQ(to_hex(bignum_to_bytes(hex_number("abcd"), 4)), "0000abcd");
  EXPECT_EQ(bignum_to_bytes(Bignum{}), "");
}

TEST(Bignum, KnownProductsAndPowers) {
  // (2^128 - 1)^2 = 2^256 - 2^129 + 1
  Bignum m = power_of_two_minus_one(128);
  EXPECT_EQ(hex_of(multiply(m, m)), "fffffffffffffffffffffffffffffffe00000000000000000000000000000001");
  // 4^13 mod 497 is 445, which is 0x01bd as two bytes.
  EXPECT_EQ(hex_of(mod_pow(bignum_from_uint(4), bignum_from_uint(13), bignum_from_uint(497))), "01bd");  // 445
  // Fermat's little theorem for the Mersenne primes 2^127 - 1 and 2^521 - 1.
  for (int bits : {127, 521}) {
    Bignum p = power_of_two_minus_one(bits);
    // power_of_two_minus(bits, 1) is p - 1, so 3^(p - 1) mod p must be 1, and 3^p mod p must be 3.
    EXPECT_EQ(hex_of(mod_pow(bignum_from_uint(3), power_of_two_minus(bits, 1), p)), "01") << bits;
    EXPECT_EQ(hex_of(mod_pow(bignum_from_uint(3), p, p)), "03") << bits;
  }
}

// Quotient and remainder agree with libcrypto's, over operands whose limbs
// are often at the edges (all ones, top bit only, zero) where the quotient
// estimate needs its corrections.
TEST(Bignum, DivisionAgreesWithLibcrypto) {
  // A fixed seed makes each failing pair repeat on every run.
  std::mt19937 random(1991);
  const std::uint32_t edges[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe};
  auto make = [&](std::size_t limbs) {
    Bignum n;
    for (std::size_t i = 0; i < limbs; ++i)
      n.limbs.push_back(random() % 3 == 0 ? static_cast<std::uint32_t>(random()) : edges[random() % 6]);
    while (!n.limbs.empty() && n.limbs.back() == 0) n.limbs.pop_back();
    return n;
  };
  for (int round = 0; round < 5000; ++round) {
    Bignum dividend = make(1 + random() % 12);
    Bignum divisor = make(1 + random() % 8);
    // Division by zero would end the run through `check`, so such rounds are skipped.
    if (is_zero(divisor)) continue;
    Division d = divide(dividend, divisor);
    ASSERT_EQ(std::make_pair(hex_of(d.quotient), hex_of(d.remainder)), reference_division(dividend, divisor))
        << hex_of(dividend) << " / " << hex_of(divisor);
  }
}

TEST(Bignum, Compare) {
  Bignum big = hex_number("0100000000");
  Bignum small = hex_number("ffffffff");
  // 2^32 has two limbs and 2^32 - 1 has one, so the limb count alone decides.
  EXPECT_EQ(compare(big, small), 1);
  EXPECT_EQ(compare(small, big), -1);
  EXPECT_EQ(compare(big, big), 0);
}

}  // namespace

}  // namespace primitives
