/*
 * Checks both error lookups at each boundary: 0, a positive platform code, -1, -300 and -301. It
 * also checks a gap code inside the table, a code past its end, rows that have their own short
 * text and rows that fall back to the long text.
 */
#include "shop/payment/mck_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace shop {

namespace {

struct Case {
  int code;
  std::string text;
  std::string short_text;
};

TEST(MckErrors, LongAndShortTexts) {
  const Case cases[] = {
      {0, "System Error", "System Error"},
      {10061, "System Error", "System Error"},
      {-1, "Unknown Internal Error", "Unknown Internal Error"},
      {-300, "Unknown Internal Error", "Unknown Internal Error"},
      {-301, "Expecting HTTP POST message", "Expecting HTTP POST message"},
      {-309, "Unspecified Error", "Unspecified Error"},
      {-422, "Unspecified Error", "Unspecified Error"},
      {-361, "Server request timed out", "Cash Register did not respond in a timely manner."},
      {-370, "Out of memory", "Out of memory"},
      {-341, "system socket connect() failed",
       "Could not connect socket to the Merchant Payment Server.\r\n"
       "It may not be running or your configuration may be incorrect."},
      {-421, "Bad CyberMessage", "Bad CyberMessage"},
  };
  // Streaming the code into each expectation names the failing row in the test output.
  for (const Case& c : cases) {
    EXPECT_EQ(mck_error_text(c.code), c.text) << c.code;
    EXPECT_EQ(mck_error_short(c.code), c.short_text) << c.code;
  }
}

}  // namespace

}  // namespace shop
