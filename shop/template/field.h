// One template field: the text between "[" and "]" or between "{" and "}".
//
//   field  = [ "%" width [ "l" | "c" | "r" ] "|" ] body
//   body   = "*" name       repeat variable: name followed by the pass number
//          | identifier     variable
//          | anything else  expression, written with two decimals
// The value is padded to the width (tb_align; left when no letter is given).
// A brace field reads numeric variables ("&" + name).
//
// `eval_field` returns the field's replacement, read from `variables`:
//   - empty text: "[]";
//   - a variable that is missing: its name in square brackets, format dropped;
//   - a repeat variable: marks `state` as repeating; when the variable of this
//     pass is missing, sets `state.stop` and returns the body in brackets
//     (the caller drops the line).
// Format errors end the run (base::end_run, base/fatal.h):
//   "No end format symbol found. Should be like [%12c|price]"  letter not followed by "|"
//   "wrong align char"                                          anything else after the width
//   "Wrong field width. Should be from 0 to 1023, like [%12c|price]"
// Expression errors: see expression.h.
//
// `is_identifier`: a letter (A-Z, a-z), then letters, digits and "_".
#pragma once
#include <string>
#include <string_view>

#include "shop/template/var_list.h"

namespace shop {

constexpr long kMaxFieldWidth = 1023;

// Kept by render_template across the lines of one template.
struct RepeatState {
  int pass = 0;            // which indexed variable the repeat fields read
  bool repeating = false;  // the current line holds a repeat field
  bool stop = false;       // a repeat variable was missing: drop the line, end
};

std::string eval_field(std::string_view text, const VarList& variables, RepeatState& state, bool brace);
bool is_identifier(std::string_view text);

}  // namespace shop
