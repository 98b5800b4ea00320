/*
 * Keeps only the ASCII digits of a card number and rejects any count outside 13 to 16. It then
 * left-pads the digits with zeros to sixteen and passes the number only when the Luhn sum is a
 * multiple of ten.
 */
#include "shop/payment/card_check.h"

#include <string>

#include "base/ascii.h"

namespace shop {

namespace {

constexpr std::size_t kFewestDigits = 13;
constexpr std::size_t kMostDigits = 16;
constexpr std::string_view kWeights = "2121212121212121";

}  // namespace

bool card_number_passes(std::string_view number) {
  std::string digits;
  for (char c : number)
    if (base::is_ascii_digit(c)) digits += c;
  if (digits.size() < kFewestDigits || digits.size() > kMostDigits) return false;
  // Leading zeros add nothing to the sum, so padding only lines the weights up: the last digit
  // always gets weight 1.
  digits.insert(0, kMostDigits - digits.size(), '0');
  int sum = 0;
  for (std::size_t i = 0; i < kMostDigits; ++i) {
    int product = (digits[i] - '0') * (kWeights[i] - '0');
    // A doubled digit above 9 counts as its digit sum, for example 8 times 2 is 16, which adds 16
    // - 9 = 7.
    sum += product > 9 ? product - 9 : product;
  }
  return sum % 10 == 0;
}

}  // namespace shop
