#include "shop/shopdb/request_args.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfALine) {
  struct Case {
    const char* line;
    int number;
  };
  const Case cases[] = {
      {"42", 42},          {"  7 items", 7},    {"\t-3", -3},       {"+5x", 5},
      {"abc", 0},          {"", 0},             {"- 4", 0},         {"12abc", 12},
      {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_number(c.line), c.number) << c.line;
}

}  // namespace
