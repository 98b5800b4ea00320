// The template formatter: expands a template line by line onto a sink.
//
// `render_template` reads every remaining line of `source` with
// read_long_line (trailing blanks, tabs and line ends removed) up to the end
// of input or the end mark "<THAT'S EOF>", and renders each with the
// variables of `variables`. A line whose
// repeat fields were all found is rendered again with the next pass number,
// without reading, until a repeat variable is missing; that last pass is
// dropped. When the source ends right after a line end, one last empty line
// is rendered. Lines may be of any length, but the whole text is bounded: it
// may take at most `max_text_bytes` bytes, each line counted with one line
// end. A line that would go past it is not put, the rest of the source stays
// unread and the result is false; true means the whole template went to the
// sink.
//
// `render_line` copies the text outside fields unchanged and replaces each
// field by eval_field (field.h) with `variables`. A brace field whose
// replacement is one number (leading white space allowed, nothing after it)
// becomes amount_in_words of it; a number beyond the double range ("1e999")
// is infinite and so reads "inf" (or "-inf"), as an expression that
// overflows does. The finished line goes to the sink, once; nothing goes when
// a repeat ends (the state is then cleared). An empty line goes out as an
// empty line. A line that needs more than `room` bytes with its line end is
// not put and the result is false; its text is built no further than that,
// but its fields are still read to the end (a missing repeat variable still
// drops the line, and an error in a later field still ends the run).
//
// Errors end the run (base::end_run, base/fatal.h): "']' or '}' expected"
// for a field without its closing bracket, and those of field.h and
// expression.h. Lines already sent stay sent.
#pragma once
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>

#include "shop/template/field.h"
#include "shop/template/line_sink.h"
#include "shop/template/var_list.h"

namespace shop {

bool render_template(std::FILE* source, LineSink& sink, const VarList& variables, std::size_t max_text_bytes);
bool render_line(std::string_view line, const VarList& variables, LineSink& sink, RepeatState& state,
                 std::size_t room = std::numeric_limits<std::size_t>::max());

}  // namespace shop
