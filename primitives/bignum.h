// Unsigned multiprecision integers, as large as RSA with keys of up to a few
// thousand bits needs.
//
// A `Bignum` keeps 32-bit limbs, least significant first, without leading zero
// limbs (zero has no limbs). Bytes convert big-endian, as RFC 1991 writes
// integers. `divide` by zero is a program error and ends the run through
// `check`; callers test the divisor first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace primitives {

struct Bignum {
  std::vector<std::uint32_t> limbs;
};

Bignum bignum_from_bytes(std::string_view big_endian);
Bignum bignum_from_uint(std::uint64_t value);
// Big-endian bytes, zero-padded on the left to at least `min_size` bytes.
std::string bignum_to_bytes(const Bignum& n, std::size_t min_size = 0);
std::size_t bit_length(const Bignum& n);
bool is_zero(const Bignum& n);

int compare(const Bignum& a, const Bignum& b);  // -1, 0 or 1
Bignum multiply(const Bignum& a, const Bignum& b);

struct Division {
  Bignum quotient;
  Bignum remainder;
};
Division divide(const Bignum& dividend, const Bignum& divisor);
Bignum mod_pow(const Bignum& base, const Bignum& exponent, const Bignum& modulus);

}  // namespace primitives
