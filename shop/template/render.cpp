#include "shop/template/render.h"

#include <optional>
#include <string>

#include "shop/front/readers.h"
#include "shop/front/text_buffer.h"
#include "shop/template/abort_msg.h"
#include "shop/template/amount_in_words.h"
#include "shop/front/decimal.h"

namespace {

// A brace field whose value is one number in range is written in words.
std::string money_or_text(std::string value) {
  DecimalNumber number = read_decimal(value);
  if (number.length == 0 || number.length != value.size() || number.range == DecimalRange::kOverflow) return value;
  return amount_in_words(number.value);
}

}  // namespace

void render_template(std::FILE* source, LineSink& sink, const VarList& variables) {
  use_variables(&variables);
  RepeatState state;
  std::string line;
  for (;;) {
    if (!state.repeating) {
      if (std::feof(source) || std::ferror(source)) break;
      std::optional<std::string> next = read_long_line(source);
      if (!next) break;
      line = std::move(*next);
    }
    render_line(line, sink, state);
    if (state.repeating) ++state.pass;
  }
  use_variables(nullptr);
}

void render_line(std::string_view line, LineSink& sink, RepeatState& state) {
  TextBuffer text;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t open = line.find_first_of("[{", at);
    if (open == std::string_view::npos) open = line.size();
    text.append(line.substr(at, open - at));
    if (open == line.size()) break;

    bool brace = line[open] == '{';
    std::size_t close = line.find(brace ? '}' : ']', open + 1);
    if (close == std::string_view::npos) abort_msg("']' or '}' expected");
    std::string replacement = eval_field(line.substr(open + 1, close - open - 1), state, brace);
    if (state.stop) {
      state = RepeatState{};
      return;
    }
    if (brace) replacement = money_or_text(std::move(replacement));
    text.append(replacement);
    at = close + 1;
  }
  sink.put_line(text);
}
