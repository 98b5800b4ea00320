// The expression evaluator: values, grouping, names and every error.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shop/template/expression.h"
#include "shop/template/var_list.h"
#include "tests/support/child_run.h"

namespace shop {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs are added in order, so a repeated name ends with its later value, as the case with
// "&x" set to 1 and then 2 expects.
VarList make_variables(const Pairs& pairs) {
  VarList list;
  for (const auto& [name, value] : pairs) var_add(list, name, value);
  return list;
}

// nested(2, "4") is "((4))"; a depth of 200 must evaluate, and 201 must hit the nesting error
// below.
std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '(') + inner + std::string(static_cast<std::size_t>(depth), ')');
}

TEST(Expression, Values) {
  struct Case {
    std::string text;
    Pairs variables;
    double expected;
  };
  // A name of 255 letters is the longest accepted; 256 letters is one of the error cases.
  std::string long_name(255, 'a');
  std::string long_product = "3";
  // This builds a flat chain of 100001 factors, "3*1*1*...", which must evaluate to 3.
  for (int i = 0; i < 100000; ++i) long_product += "*1";
  // Names are read with "&" in front, so "unit price" reads "&unitprice" with the blank skipped.
  // Names like "inf" and "nan" are variables, not special numbers. An empty value reads as 0, and
  // leading blanks in a value are allowed.
  const Case cases[] = {
      {"1+2*3", {}, 7},
      {"10-2-3", {}, 5},
      {"8/4/2", {}, 4},   // 8 / (4 / 2)
      {"12/3*2", {}, 2},  // 12 / (3 * 2)
      {"1-2*3-4", {}, -9},
      {"(1+2)*3", {}, 9},
      {"2*(3+4)/7", {}, 2},
      {"2*-5", {}, -10},
      {"+4-+1", {}, 3},
      {" 2", {}, 2},
      {"2* 3", {}, 6},
      {".5+5.", {}, 5.5},
      {"1.5e2-1E+1", {}, 140},
      {"unit price*2", {{"&unitprice", "1.5"}}, 3},
      {"x +1", {{"&x", "1"}}, 2},
      {"price", {{"&price", ""}}, 0},
      {"price", {{"&price", "  7"}}, 7},
      {"x", {{"&x", "1"}, {"&x", "2"}}, 2},  // the later pair wins
      {"inf*nan", {{"&inf", "2"}, {"&nan", "3"}}, 6},
      {"a_1*B2", {{"&a_1", "2"}, {"&B2", "4"}}, 8},
      {long_name, {{"&" + long_name, "9"}}, 9},
      {nested(200, "4"), {}, 4},
      {long_product, {}, 3},
  };
  // Each case gets its own list, and failure messages show at most the first 40 characters of the
  // text, which keeps long_product readable.
  for (const Case& c : cases) {
    VarList variables = make_variables(c.variables);
    EXPECT_DOUBLE_EQ(eval_expr(c.text, variables), c.expected) << c.text.substr(0, 40);
  }
}

// num_var looks up "&" followed by the name: "price" stored without "&" is not found, and an empty
// list yields no value rather than ending the run.
TEST(Expression, NumVarReadsOnlyNumericNames) {
  VarList variables = make_variables({{"price", "5"}, {"&qty", "3"}});
  EXPECT_FALSE(num_var(variables, "price").has_value());
  EXPECT_EQ(num_var(variables, "qty"), 3.0);
  EXPECT_FALSE(num_var(VarList{}, "qty").has_value());
}

// Each evaluation reads the variables it is given: two lists are used in
// turn.
TEST(Expression, ReadsTheVariablesItIsGiven) {
  VarList first = make_variables({{"&x", "1"}, {"&y", "10"}});
  VarList second = make_variables({{"&x", "2"}, {"&x", "3"}});
  EXPECT_DOUBLE_EQ(eval_expr("x+y", first), 11);
  EXPECT_DOUBLE_EQ(eval_expr("x", second), 3);
  EXPECT_DOUBLE_EQ(eval_expr("x*y", first), 10);
  // The second list has no "y" and the lookup does not fall back to the first list, so the result
  // is nullopt.
  EXPECT_EQ(num_var(second, "y"), std::nullopt);
}

// 1e-310 is below the smallest normal double but still a nonzero subnormal, so it must be kept;
// 1e-999, which would become zero, is the underflow error below.
TEST(Expression, TinyNumbersThatStayAboveZeroAreNumbers) {
  double value = eval_expr("1e-310", VarList{});
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 1e-300);
}

// Each error ends the process with its message and status 0.
TEST(Expression, ErrorsEndTheRun) {
  struct Case {
    std::string text;
    Pairs variables;
    std::string output;
  };
  // Each message ends in "\r\n", and "Illegal term" adds an empty line. A blank after a number
  // ends the expression ("2 *3"), while "pri ce" reads as "price". A bad variable value is
  // reported along with its unread tail (",5" of "1,5"). Blanks after a name count toward the
  // 255-character limit.
  const Case cases[] = {
      {"(1+2", {}, "')' expected\r\n"},
      {"2 *3", {}, "Unexpected end of expression '2 *3'\r\n"},
      {"0x10", {}, "Unexpected end of expression '0x10'\r\n"},
      {"1a", {}, "Unexpected end of expression '1a'\r\n"},
      {"2e", {}, "Unexpected end of expression '2e'\r\n"},
      {"1/0", {}, "Division by zero!\r\n"},
      {"4/0*5", {}, "Division by zero!\r\n"},
      {"1/(2-2)", {}, "Division by zero!\r\n"},
      {"1e999", {}, "Number overflow\r\n"},
      {"-1e999", {}, "Number overflow\r\n"},
      {"1e-999", {}, "Number underflow\r\n"},
      {"-price", {{"&price", "1"}}, "Illegal term: -price\r\n\r\n"},
      {"&price", {{"&price", "1"}}, "Illegal term: &price\r\n\r\n"},
      {"2*  x", {{"&x", "1"}}, "Illegal term:   x\r\n\r\n"},
      {"_a", {}, "Illegal term: _a\r\n\r\n"},
      {"", {}, "Illegal term: \r\n\r\n"},
      {"price", {{"price", "1"}}, "Variable price is not defined\r\n"},
      {"pri ce", {}, "Variable price is not defined\r\n"},
      {"price", {{"&price", "12.50 "}}, "Bad number format. Variable name: 'price', value: '12.50 ', ' '\r\n"},
      {"price", {{"&price", "1,5"}}, "Bad number format. Variable name: 'price', value: '1,5', ',5'\r\n"},
      {"price", {{"&price", "inf"}}, "Bad number format. Variable name: 'price', value: 'inf', 'inf'\r\n"},
      {std::string(256, 'a'), {}, "Identifier name is longer than 255 symbols\r\n"},
      {"a" + std::string(255, ' '), {}, "Identifier name is longer than 255 symbols\r\n"},
      {nested(201, "4"), {}, "Parentheses nested more than 200 deep\r\n"},
  };
  for (const Case& c : cases) {
    // Each case runs in a child process because an error ends the process; "returned" appears in
    // the output only if eval_expr came back, which would fail the comparison.
    ProcessResult run = run_in_child([&] {
      VarList variables = make_variables(c.variables);
      eval_expr(c.text, variables);
      std::printf("returned\n");
    });
    EXPECT_EQ(run.out, c.output) << c.text.substr(0, 40);
    // An error still exits with status 0, so only the message tells the cases apart.
    EXPECT_EQ(run.status, 0) << c.text.substr(0, 40);
  }
}

}  // namespace

}  // namespace shop
