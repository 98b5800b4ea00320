#include "tools/dbftool/field_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dbftool {

namespace {

// Each limit of a description, by a case on each side of it.
TEST(ParseField, EveryLimitHoldsFromBothSides) {
  struct Case {
    std::string description;
    std::string problem;  // "" when the description is taken
  };
  const std::string name_problem = "needs a name of 1 to 10 characters that begins with a letter";
  const Case cases[] = {
      {"A:C:1", ""},
      {"ABCDEFGHIJ:C:1", ""},
      {"ABCDEFGHIJK:C:1", name_problem},
      {":C:1", name_problem},
      {"1A:C:1", name_problem},
      {"A:C:0", "needs a length from 1 to 65535"},
      {"A:C:65535", ""},
      {"A:C:65536", "needs a length from 1 to 65535"},
      {"A:D:65535", ""},
      {"A:D:65536", "needs a length from 1 to 65535"},
      {"A:N:1", ""},
      {"A:N:255", ""},
      {"A:N:256", "needs a length from 1 to 255"},
      {"A:N:0", "needs a length from 1 to 255"},
      {"A:N:-1", "needs a length from 1 to 255"},
      {"A:N:+1", "needs a length from 1 to 255"},
      {"A:N: 1", "needs a length from 1 to 255"},
      {"A:N:3:2", ""},
      {"A:N:3:3", "needs fewer decimals than its length"},
      {"A:N:3:0", ""},
      {"A:N:3:-1", "has decimals that are not a number"},
  };
  for (const Case& c : cases) {
    dbf::Field field;
    EXPECT_EQ(parse_field(c.description, field), c.problem) << c.description;
  }
}

// A value fits its field up to the field's length and no further; N and D
// values may carry blanks around them, which do not count.
TEST(CheckValue, AValueFitsUpToTheFieldsLength) {
  struct Case {
    std::string description;
    std::string value;
    bool fits;
  };
  const Case cases[] = {
      {"A:C:4", "abcd", true},     {"A:C:4", "abcde", false},     {"A:C:4", "", true},
      {"A:N:5:2", "99.99", true},  {"A:N:5:2", "-99.99", false},  {"A:N:5:2", " 99.99 ", true},
      {"A:N:5:2", "9.999", false}, {"A:N:3", "999", true},        {"A:N:3", "1000", false},
      {"A:D:8", "20240101", true}, {"A:D:8", "202401011", false}, {"A:D:8", " 20240101 ", true},
  };
  for (const Case& c : cases) {
    dbf::Field field;
    ASSERT_EQ(parse_field(c.description, field), "") << c.description;
    const CheckedValue checked = check_value(field, c.value);
    EXPECT_EQ(checked.problem.empty(), c.fits) << c.description << " \"" << c.value << "\": " << checked.problem;
  }
}

}  // namespace

}  // namespace dbftool
