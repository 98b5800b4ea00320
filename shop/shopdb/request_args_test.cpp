#include "shop/shopdb/request_args.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace shop {

namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfALine) {
  struct Case {
    const char* line;
    int number;
  };
  const Case cases[] = {
      {"42", 42},
      {"  7 items", 7},
      {"\t-3", -3},
      {"+5x", 5},
      {"abc", 0},
      {"", 0},
      {"- 4", 0},
      {"12abc", 12},
      {"2147483647", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_number(c.line), c.number) << c.line;
}

// Only trailing spaces go, after the cut to the column's width: what the
// id starts with, and a tab, are part of it.
TEST(ReadUserId, CutsToTheColumnAndDropsTrailingSpacesOnly) {
  struct Case {
    const char* line;
    const char* user_id;
  };
  const Case cases[] = {
      {"bob", "bob"},
      {"bob   ", "bob"},
      {"  bob  ", "  bob"},
      {"bob\t ", "bob\t"},
      {"     ", ""},
      {"abcdefghijklmnopqrs  tuv", "abcdefghijklmnopqrs"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
  };
  for (const Case& c : cases) {
    Request request("db/", std::string(c.line) + "\n");
    EXPECT_EQ(read_user_id(request), c.user_id) << '"' << c.line << '"';
  }
}

}  // namespace

}  // namespace shop
