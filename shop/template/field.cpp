/*
 * Evaluates one template field. read_format splits an optional "%" width, alignment and "|" prefix
 * from the body. eval_field then treats the body as a repeat variable, a plain variable or an
 * expression, depending on its shape, and pads the result with tb_align. A repeat field records in
 * the caller's RepeatState whether this pass's variable was found; render_line reads that flag to
 * drop the line.
 */
#include "shop/template/field.h"

#include <cerrno>
#include <cstdlib>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/fatal.h"
#include "shop/common/text_buffer.h"
#include "shop/template/expression.h"

namespace shop {

namespace {

// These values go to tb_align as its alignment argument.
enum Alignment { kLeft = 0, kCentre = 1, kRight = 2 };

struct FieldFormat {
  unsigned width = 0;
  int alignment = kLeft;
  std::string_view body;
};

// "%" width [ "l" | "c" | "r" ] "|" body, or the whole text as body.
FieldFormat read_format(std::string_view text) {
  FieldFormat format;
  if (!text.starts_with('%')) {
    format.body = text;
    return format;
  }
  // The width is read from just after "%" and bounded to 0..kMaxFieldWidth, so "%-1", "%1024" and
  // a run of digits too long for the integer all end the run.
  base::IntegerNumber width = base::read_integer(text.substr(1), 0, kMaxFieldWidth);
  if (width.range != base::IntegerRange::kInRange) {
    base::end_run("Wrong field width. Should be from 0 to 1023, like [%12c|price]");
  }
  format.width = static_cast<unsigned>(width.value);
  std::size_t at = 1 + width.length;
  // A field that stops right after the width reads as '\0' here, so "[%]" and "[%12]" end with
  // "wrong align char", not with the missing "|".
  char align = at < text.size() ? text[at] : '\0';
  if (align != '|') {
    if (align == 'c')
      format.alignment = kCentre;
    else if (align == 'r')
      format.alignment = kRight;
    else if (align != 'l')
      base::end_run("wrong align char");
    ++at;
    if (at >= text.size() || text[at] != '|') base::end_run("No end format symbol found. Should be like [%12c|price]");
  }
  // For "%10r|sum": width.length is 2, so at is 3 ('r'), alignment is right, at becomes 4 ('|'),
  // and the body is "sum".
  format.body = text.substr(at + 1);
  return format;
}

std::string aligned(std::string_view value, const FieldFormat& format) {
  return tb_align(value, format.width, format.alignment);
}

}  // namespace

// A leading digit or "_" fails, and so does any byte outside ASCII, since only ASCII letters,
// digits and "_" pass.
bool is_identifier(std::string_view text) {
  if (text.empty() || !base::is_ascii_letter(text[0])) return false;
  for (char c : text) {
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '_') return false;
  }
  return true;
}

std::string eval_field(std::string_view text, const VarList& variables, RepeatState& state, bool brace) {
  // An empty field is returned as "[]" unformatted, so "{}" also comes out as "[]".
  if (text.empty()) return "[]";
  FieldFormat format = read_format(text);
  std::string_view body = format.body;

  if (body.starts_with('*')) {
    state.repeating = true;
    state.stop = false;
    // On pass 1, "*item" reads "item1"; with brace set, var_lookup reads "&item1" instead.
    std::string key(body.substr(1));
    key += std::to_string(state.pass);
    if (const std::string* value = var_lookup(variables, key, brace)) return aligned(*value, format);
    // The body goes back in brackets without its width; render_line discards it anyway once it
    // sees stop.
    state.stop = true;
    return tb_bracket(body);
  }
  if (is_identifier(body)) {
    if (const std::string* value = var_lookup(variables, body, brace)) return aligned(*value, format);
    // A missing variable drops the format too: "[%10r|sum]" with no sum gives "[sum]".
    return tb_bracket(body);
  }
  TextBuffer number;
  // Expressions read "&" names whatever the bracket, and the number is formatted before padding,
  // so "[%8r|price*qty]" gives "    7.50".
  tb_putnum(number, eval_expr(body, variables));
  return aligned(number, format);
}

}  // namespace shop
