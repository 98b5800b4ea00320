/*
 * Does schoolbook arithmetic on little-endian 32-bit limbs and keeps every result trimmed, because
 * `compare` and `bit_length` rely on there being no leading zero limbs. `divide` sends a one-limb
 * divisor to `divide_by_limb` and uses normalised long division otherwise. `mod_pow` builds on
 * `multiply` and `divide` and reduces after every step.
 */
#include "primitives/bignum.h"

#include <algorithm>
#include <bit>

#include "base/fatal.h"

namespace primitives {

namespace {

// Restores the invariant after an operation may have left zero top limbs; a result of zero ends
// with no limbs.
void trim(Bignum& n) {
  while (!n.limbs.empty() && n.limbs.back() == 0) n.limbs.pop_back();
}

// `size` may exceed the input by one limb to catch the bits shifted out of the top. A shift of 0
// leaves the limbs unchanged, since wide >> 32 is then 0.
std::vector<std::uint32_t> shift_left(const std::vector<std::uint32_t>& limbs, int bits, std::size_t size) {
  std::vector<std::uint32_t> out(size, 0);
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    std::uint64_t wide = static_cast<std::uint64_t>(limbs[i]) << bits;
    out[i] |= static_cast<std::uint32_t>(wide);
    if (i + 1 < size) out[i + 1] |= static_cast<std::uint32_t>(wide >> 32);
  }
  return out;
}

Division divide_by_limb(const Bignum& dividend, std::uint32_t divisor) {
  Division result;
  result.quotient.limbs.resize(dividend.limbs.size());
  std::uint64_t rest = 0;
  for (std::size_t i = dividend.limbs.size(); i-- > 0;) {
    // `rest` is below the divisor, so `part` fits in 64 bits and its quotient fits in one limb.
    // Example: limbs {5, 1} / 3 gives 1431655767, remainder 0.
    std::uint64_t part = rest << 32 | dividend.limbs[i];
    result.quotient.limbs[i] = static_cast<std::uint32_t>(part / divisor);
    rest = part % divisor;
  }
  trim(result.quotient);
  result.remainder = bignum_from_uint(rest);
  return result;
}

}  // namespace

Bignum bignum_from_bytes(std::string_view big_endian) {
  Bignum n;
  n.limbs.assign((big_endian.size() + 3) / 4, 0);
  for (std::size_t i = 0; i < big_endian.size(); ++i) {
    std::size_t from_end = big_endian.size() - 1 - i;
    // Byte i counted from the end goes into limb i / 4 at byte position i % 4. Five bytes 01 02 03
    // 04 05 give limbs {0x02030405, 0x01}.
    n.limbs[from_end / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(big_endian[i]))
                             << (8 * (from_end % 4));
  }
  trim(n);
  return n;
}

Bignum bignum_from_uint(std::uint64_t value) {
  Bignum n;
  // Zero trims to no limbs, and values below 2^32 trim to one limb.
  n.limbs = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(n);
  return n;
}

std::string bignum_to_bytes(const Bignum& n, std::size_t min_size) {
  // For zero with no `min_size` the result is empty; limbs run out before `size` only when padding
  // is asked for, and those leading bytes stay zero.
  std::size_t size = std::max((bit_length(n) + 7) / 8, min_size);
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size && i / 4 < n.limbs.size(); ++i)
    out[size - 1 - i] = static_cast<char>(n.limbs[i / 4] >> (8 * (i % 4)));
  return out;
}

std::size_t bit_length(const Bignum& n) {
  if (n.limbs.empty()) return 0;
  // Limbs {x, 1} give 64 - 31 = 33.
  return 32 * n.limbs.size() - static_cast<std::size_t>(std::countl_zero(n.limbs.back()));
}

bool is_zero(const Bignum& n) { return n.limbs.empty(); }

int compare(const Bignum& a, const Bignum& b) {
  // Because no number has leading zero limbs, more limbs always means the larger value.
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;)
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  return 0;
}

Bignum multiply(const Bignum& a, const Bignum& b) {
  Bignum product;
  if (is_zero(a) || is_zero(b)) return product;
  product.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs.size(); ++j) {
      // The largest term (2^32 - 1)^2 + 2 * (2^32 - 1) equals 2^64 - 1, so `carry` never
      // overflows.
      carry += static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + product.limbs[i + j];
      product.limbs[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    product.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
  }
  trim(product);
  return product;
}

// Long division after Knuth (The Art of Computer Programming, vol. 2, 4.3.1,
// algorithm D): the divisor is shifted until its top bit is set, each quotient
// limb is estimated from the top two limbs and corrected at most twice.
Division divide(const Bignum& dividend, const Bignum& divisor) {
  check(!is_zero(divisor), "bignum division by zero");
  // A smaller dividend is its own remainder, and a single-limb divisor takes the one-pass path;
  // the code below therefore has n >= 2 and v[n - 2] exists.
  if (compare(dividend, divisor) < 0) return {Bignum{}, dividend};
  if (divisor.limbs.size() == 1) return divide_by_limb(dividend, divisor.limbs[0]);

  const std::size_t n = divisor.limbs.size();
  const std::size_t m = dividend.limbs.size() - n;
  // Shifting both operands by the same amount leaves the quotient unchanged and scales the
  // remainder, which is shifted back at the end; `u` gets one extra limb for the bits pushed out.
  const int shift = std::countl_zero(divisor.limbs.back());
  std::vector<std::uint32_t> v = shift_left(divisor.limbs, shift, n);
  std::vector<std::uint32_t> u = shift_left(dividend.limbs, shift, dividend.limbs.size() + 1);
  constexpr std::uint64_t kBase = 1ull << 32;

  Division result;
  result.quotient.limbs.assign(m + 1, 0);
  for (std::size_t j = m + 1; j-- > 0;) {
    // The top two limbs of the current window, divided by the divisor's top limb, give an estimate
    // that is at most two too large.
    std::uint64_t top = static_cast<std::uint64_t>(u[j + n]) << 32 | u[j + n - 1];
    std::uint64_t q = top / v[n - 1];
    std::uint64_t r = top % v[n - 1];
    // `q >= kBase` is tested first, so `q * v[n - 2]` only runs with q below 2^32 and cannot
    // overflow.
    while (q >= kBase || q * v[n - 2] > (r << 32 | u[j + n - 2])) {
      --q;
      r += v[n - 1];
      // Once r reaches the base the test cannot hold any more, and r << 32 would no longer fit in
      // 64 bits.
      if (r >= kBase) break;
    }
    std::int64_t borrow = 0;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t p = q * v[i];
      t = static_cast<std::int64_t>(u[i + j]) - borrow - static_cast<std::int64_t>(p & 0xffffffffu);
      u[i + j] = static_cast<std::uint32_t>(t);
      // t >> 32 is the floor of t / 2^32, which is zero or negative, so a limb that went below
      // zero adds its deficit to the high half carried into the next limb.
      borrow = static_cast<std::int64_t>(p >> 32) - (t >> 32);
    }
    t = static_cast<std::int64_t>(u[j + n]) - borrow;
    u[j + n] = static_cast<std::uint32_t>(t);
    if (t < 0) {  // the estimate was one too large: add the divisor back
      --q;
      std::uint64_t carry = 0;
      for (std::size_t i = 0; i < n; ++i) {
        carry += static_cast<std::uint64_t>(u[i + j]) + v[i];
        u[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      // The carry out of the top limb cancels the earlier borrow and is dropped by the 32-bit
      // wrap.
      u[j + n] = static_cast<std::uint32_t>(u[j + n] + carry);
    }
    result.quotient.limbs[j] = static_cast<std::uint32_t>(q);
  }
  trim(result.quotient);
  result.remainder.limbs.resize(n);
  // Undoes the normalising shift, pulling the low bits of u[i + 1] down into the top of limb i;
  // `u` has at least n + 1 limbs, so u[i + 1] exists.
  for (std::size_t i = 0; i < n; ++i)
    result.remainder.limbs[i] =
        shift == 0 ? u[i]
                   : (u[i] >> shift | static_cast<std::uint32_t>(static_cast<std::uint64_t>(u[i + 1]) << (32 - shift)));
  trim(result.remainder);
  return result;
}

Bignum mod_pow(const Bignum& base, const Bignum& exponent, const Bignum& modulus) {
  // Starts from 1 mod modulus, so a zero exponent gives 1, or 0 when the modulus is 1; a zero
  // modulus ends the run inside `divide`.
  Bignum result = divide(bignum_from_uint(1), modulus).remainder;
  Bignum power = divide(base, modulus).remainder;
  // Left to right, square and multiply. For 4^13 mod 497, with 13 = 1101 in binary, the steps give
  // 4, 64, 120 and 484 * 4 mod 497 = 445.
  for (std::size_t bit = bit_length(exponent); bit-- > 0;) {
    result = divide(multiply(result, result), modulus).remainder;
    if (exponent.limbs[bit / 32] >> (bit % 32) & 1) result = divide(multiply(result, power), modulus).remainder;
  }
  return result;
}

}  // namespace primitives
