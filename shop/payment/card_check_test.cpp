#include "shop/payment/card_check.h"

#include <gtest/gtest.h>

#include <string>

namespace shop {

namespace {

struct Case {
  std::string number;
  bool passes;
};

TEST(CardCheck, TableOfNumbers) {
  const Case cases[] = {
      {"4111111111111111", true},
      {"4111111111111112", false},    // last digit changed
      {"4111111111111121", false},    // two neighbours swapped
      {"5111111111111111", false},    // first digit changed
      {"4111 1111 1111 1111", true},  // groups with blanks
      {"4111-1111-1111-1111", true},  // groups with dashes
      {"4222222222222", true},        // 13 digits, led by zeros
      {"4222222222223", false},
      {"378282246310005", true},     // 15 digits
      {"30569309025904", true},      // 14 digits
      {"0000000000000000", true},    // the sum is 0
      {"411111111111", false},       // 12 digits
      {"41111111111111110", false},  // 17 digits, although the first 16 pass
      {"", false},
      {"no digits at all", false},
  };
  for (const Case& c : cases) EXPECT_EQ(card_number_passes(c.number), c.passes) << c.number;
}

TEST(CardCheck, EverySingleDigitChangeOfAPassingNumberFails) {
  const std::string number = "5555555555554444";
  ASSERT_TRUE(card_number_passes(number));
  for (std::size_t i = 0; i < number.size(); ++i)
    for (char digit = '0'; digit <= '9'; ++digit) {
      if (digit == number[i]) continue;
      std::string changed = number;
      changed[i] = digit;
      EXPECT_FALSE(card_number_passes(changed)) << changed;
    }
}

}  // namespace

}  // namespace shop
