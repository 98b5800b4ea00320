/*
 * Evaluates template arithmetic by recursive descent over one shared cursor: `eval_expr` starts at
 * the sum level, sums call products, products call factors, and factors return to sums only
 * through parentheses, whose nesting the cursor's depth bounds. Numbers and variable values are
 * read with read_decimal, and every error ends the run at once.
 */
#include "shop/template/expression.h"

#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/fatal.h"

namespace shop {

namespace {

// Blanks count as name characters, so a name may run across them.
bool is_name_char(char c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == '_' || c == ' '; }

char peek(const ExprCursor& at) { return at.pos < at.text.size() ? at.text[at.pos] : '\0'; }

std::string rest_of(const ExprCursor& at) { return std::string(at.text.substr(at.pos)); }

double parenthesised(ExprCursor& at) {
  // Only parentheses recurse, so this depth check bounds the recursion.
  if (at.depth >= kMaxParenthesesDepth) base::end_run("Parentheses nested more than 200 deep");
  ++at.pos;
  ++at.depth;
  double value = expr_sum(at);
  if (peek(at) != ')') base::end_run("')' expected");
  ++at.pos;
  --at.depth;
  return value;
}

double variable(ExprCursor& at) {
  std::string name;
  // Counts every character read, blanks included, so a long run of blanks also reaches the limit.
  std::size_t run = 0;
  while (at.pos < at.text.size() && is_name_char(at.text[at.pos])) {
    if (++run > kMaxNameRun) base::end_run("Identifier name is longer than 255 symbols");
    char c = at.text[at.pos++];
    if (c != ' ') name.push_back(c);
  }
  std::optional<double> value = num_var(at.variables, name);
  if (!value) base::end_runf("Variable %s is not defined", name.c_str());
  return *value;
}

}  // namespace

double eval_expr(std::string_view text, const VarList& variables) {
  ExprCursor at{text, variables};
  double value = expr_sum(at);
  if (at.pos < text.size()) base::end_runf("Unexpected end of expression '%s'", std::string(text).c_str());
  return value;
}

double expr_sum(ExprCursor& at) {
  double value = expr_product(at);
  // Combines left to right: 8-3-2 is (8-3)-2 = 3.
  for (char op = peek(at); op == '+' || op == '-'; op = peek(at)) {
    ++at.pos;
    double right = expr_product(at);
    value = op == '+' ? value + right : value - right;
  }
  return value;
}

// The product groups to the right: the factors are read first, then combined
// from the last one back, which needs no recursion however long the chain.
double expr_product(ExprCursor& at) {
  double first = expr_factor(at);
  char op = peek(at);
  if (op != '*' && op != '/') return first;
  std::vector<double> factors{first};
  std::vector<char> operators;
  for (; op == '*' || op == '/'; op = peek(at)) {
    ++at.pos;
    operators.push_back(op);
    factors.push_back(expr_factor(at));
  }
  // Folds from the right: for 8/4*2 the factors are 8, 4, 2; value starts at 2, then 4*2 = 8, then
  // 8/8 = 1.
  double value = factors.back();
  for (std::size_t i = operators.size(); i-- > 0;) {
    if (operators[i] == '*') {
      value = value * factors[i];
    } else {
      // The divisor is the whole product to the right, so 6/2*0 ends the run even though 6/2 alone
      // is fine.
      if (value == 0) base::end_run("Division by zero!");
      value = factors[i] / value;
    }
  }
  return value;
}

double expr_factor(ExprCursor& at) {
  if (peek(at) == '(') return parenthesised(at);
  base::DecimalNumber number = base::read_decimal(at.text.substr(at.pos));
  // A length of 0 means no number starts here.
  if (number.length > 0) {
    if (number.range == base::DecimalRange::kOverflow) base::end_run("Number overflow");
    if (number.range == base::DecimalRange::kUnderflow) base::end_run("Number underflow");
    at.pos += number.length;
    return number.value;
  }
  if (!base::is_ascii_letter(peek(at))) base::end_runf("Illegal term: %s\n", rest_of(at).c_str());
  return variable(at);
}

std::optional<double> num_var(const VarList& variables, std::string_view name) {
  const std::string* value = var_lookup(variables, name, true);
  if (!value) return std::nullopt;
  base::DecimalNumber number = base::read_decimal(*value);
  // The whole value must be one number: for "12abc" read_decimal stops after 2 characters, and the
  // run ends quoting the rest "abc".
  if (number.length != value->size()) {
    base::end_runf("Bad number format. Variable name: '%s', value: '%s', '%s'", std::string(name).c_str(),
                   value->c_str(), value->c_str() + number.length);
  }
  return number.value;
}

}  // namespace shop
