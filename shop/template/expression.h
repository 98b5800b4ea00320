// The arithmetic of template fields.
//
// Grammar (doubles throughout):
//   sum     = product { ("+" | "-") product }        left to right
//   product = factor [ ("*" | "/") product ]         grouped to the right:
//                                                    a / b * c is a / (b * c)
//   factor  = "(" sum ")" | number | variable
// A number is what read_decimal accepts (white space and a sign may lead it:
// 2*-5 is -10). A variable is a letter, then letters, digits, "_" and blanks;
// the blanks are dropped from the name ("unit price" reads &unitprice). A
// blank anywhere else ends the expression early.
//
// Every error ends the run (base::end_run, base/fatal.h) with one of these
// texts:
//   "Unexpected end of expression '<whole text>'"   text left over
//   "')' expected"
//   "Division by zero!"
//   "Number overflow" / "Number underflow"          a number out of range
//   "Illegal term: <rest of text>\n"                 not "(", number or name
//   "Identifier name is longer than 255 symbols"     a run of 256 or more
//   "Variable <name> is not defined"
//   "Bad number format. Variable name: '<name>', value: '<value>', '<rest>'"
//   "Parentheses nested more than 200 deep"
//
// `eval_expr` evaluates a whole text with the variables of `variables`. The
// three levels read from a shared cursor, which carries the variables, and
// leave it on the first character they did not use.
// `num_var` reads the numeric variable "&"+name with var_lookup: nothing when
// it does not exist; its value must be one whole number (an empty value is 0).
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "shop/template/var_list.h"

namespace shop {

constexpr int kMaxParenthesesDepth = 200;
constexpr std::size_t kMaxNameRun = 255;

struct ExprCursor {
  std::string_view text;
  const VarList& variables;
  std::size_t pos = 0;
  int depth = 0;  // open parentheses around the cursor
};

double eval_expr(std::string_view text, const VarList& variables);
double expr_sum(ExprCursor& at);
double expr_product(ExprCursor& at);
double expr_factor(ExprCursor& at);
std::optional<double> num_var(const VarList& variables, std::string_view name);

}  // namespace shop
