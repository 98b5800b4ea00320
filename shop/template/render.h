// The template formatter: expands a template line by line onto a sink.
//
// `render_template` reads every remaining line of `source` with
// read_long_line (trailing blanks, tabs and line ends removed) up to the end
// of input or the end mark "<THAT'S EOF>", and renders each with the
// variables of `variables` in use. A line whose repeat fields were all found
// is rendered again with the next pass number, without reading, until a
// repeat variable is missing; that last pass is dropped. When the source ends
// right after a line end, one last empty line is rendered. Lines may be of any
// length.
//
// `render_line` copies the text outside fields unchanged and replaces each
// field by eval_field (field.h). A brace field whose replacement is one
// number (leading white space allowed, nothing after it) becomes
// amount_in_words of it. The finished line goes to the sink, once; nothing
// goes when a repeat ends (the state is then cleared). An empty line goes out
// as an empty line.
//
// Errors end the run through abort_msg: "']' or '}' expected" for a field
// without its closing bracket, and those of field.h and expression.h. Lines
// already sent stay sent.
#pragma once
#include <cstdio>
#include <string_view>

#include "shop/template/field.h"
#include "shop/template/line_sink.h"
#include "shop/template/var_list.h"

void render_template(std::FILE* source, LineSink& sink, const VarList& variables);
void render_line(std::string_view line, LineSink& sink, RepeatState& state);
