/*
 * render_template reads source lines and passes each one to render_line through a CountingSink.
 * The sink's running byte count shrinks the room left for every later line. Both functions share
 * one RepeatState: while a line holds a found repeat field, the same line is rendered again with
 * the next pass number. render_line resets that state when a repeat variable is missing.
 */
#include "shop/template/render.h"

#include <optional>
#include <string>

#include "base/decimal.h"
#include "base/fatal.h"
#include "shop/common/line_readers.h"
#include "shop/common/text_buffer.h"
#include "shop/template/amount_in_words.h"

namespace shop {

namespace {

// A brace field whose value is one number is written in words; a number too
// large for a double is infinite and comes out as amount_in_words writes it.
std::string money_or_text(std::string value) {
  base::DecimalNumber number = base::read_decimal(value);
  // The whole value must be one decimal number: "abc", "0x10" or "5" followed by padding stay as
  // text, and a length of 0 means no number was found.
  if (number.length == 0 || number.length != value.size()) return value;
  return amount_in_words(number.value);
}

// Passes lines on and counts the bytes they take, one line end each.
class CountingSink final : public LineSink {
 public:
  explicit CountingSink(LineSink& sink) : sink_(sink) {}
  void put_line(std::string_view line) override {
    sink_.put_line(line);
    // The extra byte per line matches the one line end that FileSink writes.
    bytes += line.size() + 1;
  }
  std::size_t bytes = 0;

 private:
  LineSink& sink_;
};

}  // namespace

bool render_template(std::FILE* source, LineSink& sink, const VarList& variables, std::size_t max_text_bytes) {
  CountingSink counted(sink);
  RepeatState state;
  std::string line;
  bool whole = true;
  for (;;) {
    // While repeating, the line already held is rendered again instead of a new one being read.
    if (!state.repeating) {
      if (std::feof(source) || std::ferror(source)) break;
      std::optional<std::string> next = read_long_line(source);
      if (!next) break;
      line = std::move(*next);
    }
    // The room is whatever the bound leaves after the lines already put; with a bound of 0 even
    // the first empty line gets a room of 0.
    if (!render_line(line, variables, counted, state, max_text_bytes - counted.bytes)) {
      whole = false;
      break;
    }
    if (state.repeating) ++state.pass;
  }
  return whole;
}

bool render_line(std::string_view line, const VarList& variables, LineSink& sink, RepeatState& state,
                 std::size_t room) {
  TextBuffer text;
  bool fits = true;
  auto append = [&](std::string_view part) {
    // The strict "<" keeps one byte for the line end: a room of 3 admits "ab" but not "abc".
    if (fits && text.size() + part.size() < room) {
      text.append(part);
    } else {
      fits = false;
    }
  };
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t open = line.find_first_of("[{", at);
    if (open == std::string_view::npos) open = line.size();
    append(line.substr(at, open - at));
    if (open == line.size()) break;

    bool brace = line[open] == '{';
    std::size_t close = line.find(brace ? '}' : ']', open + 1);
    if (close == std::string_view::npos) base::end_run("']' or '}' expected");
    std::string replacement = eval_field(line.substr(open + 1, close - open - 1), variables, state, brace);
    // A missing repeat variable drops the line, even one already too long, and clears the state so
    // the next template line is read with pass 0.
    if (state.stop) {
      state = RepeatState{};
      return true;
    }
    // Once the line is over its room nothing more is appended, so the conversion is skipped.
    if (brace && fits) replacement = money_or_text(std::move(replacement));
    append(replacement);
    at = close + 1;
  }
  // With a room of 0 even an empty line, which needs one byte for its line end, does not fit.
  if (!fits || room == 0) return false;
  sink.put_line(text);
  return true;
}

}  // namespace shop
