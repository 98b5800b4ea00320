/*
 * Reads request, template and pair lines from a stdio stream. One shared body serves both bounded
 * readers: `read_line` splits an over-long line into pieces, while `read_whole_line` cuts it.
 * `read_pairs` builds a name/value list on top of `read_whole_line`, and `pair_lines` writes the
 * list back out as text.
 */
#include "shop/common/line_readers.h"

#include <cstring>

#include "base/fatal.h"
#include "base/trimmed.h"

namespace shop {

namespace {

// Everything up to the first NUL byte, as the original's C strings saw it.
void cut_at_nul(std::string& text) {
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
}

// `drop_rest` decides whether the rest of an over-long line stays for the next read or is thrown
// away.
int read_line_impl(std::FILE* stream, std::string& line, std::size_t max_chars, bool drop_rest) {
  line.clear();
  int c = EOF;
  while (line.size() < max_chars && (c = std::getc(stream)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // -1 comes back only when not one character was read, so a bare "\n" still counts as a line.
  if (line.empty()) return -1;
  if (line.back() != '\n') {
    // The line filled the field. Take its line feed, or with `drop_rest` all
    // of its remaining characters, so the next read starts on the next line.
    while ((c = std::getc(stream)) != EOF && c != '\n' && drop_rest) {
    }
    if (c != EOF && c != '\n') std::ungetc(c, stream);
  }
  // This runs before the NUL cut, which would otherwise turn a leading NUL into an ordinary empty
  // line.
  check(line[0] != '\0', "LEN < 0");
  cut_at_nul(line);
  line.resize(base::trimmed_end(line, "\r\n").size());
  // The end mark and an empty line both return 0; callers tell them apart by `line`.
  if (line == kEndMark) return 0;
  return static_cast<int>(line.size());
}

}  // namespace

int read_line(std::FILE* stream, std::string& line, std::size_t max_chars) {
  return read_line_impl(stream, line, max_chars, false);
}

int read_whole_line(std::FILE* stream, std::string& line, std::size_t max_chars) {
  return read_line_impl(stream, line, max_chars, true);
}

std::optional<std::string> read_long_line(std::FILE* stream) {
  std::string line;
  int c;
  while ((c = std::getc(stream)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  cut_at_nul(line);
  line.resize(base::trimmed_end(line, " \t\r\n").size());
  if (line == kEndMark) return std::nullopt;
  return line;
}

void read_pairs(std::FILE* stream, NameValueList& list, std::size_t max_pairs) {
  nvl_init(list);
  std::string line;
  // The `<=` test lets the list reach `max_pairs` + 1 pairs. With a bound of 2: a, b and a
  // repeated a give 2 pairs, c makes 3, and reading stops there. A result of 0 or -1 (empty line,
  // end mark, end of input) also ends the loop.
  while (list.pairs.size() <= max_pairs && read_whole_line(stream, line, kLineMaxChars) > 0) {
    std::size_t equals = line.find('=');
    // The line without "=" has already been read, so it is consumed even though it ends the list.
    if (equals == std::string::npos) return;
    std::string name = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (!nvl_set(list, name, value)) nvl_add(list, name, value);
  }
}

std::string pair_lines(const NameValueList& list) {
  std::string lines;
  for (const NameValuePair& pair : list.pairs)
    lines.append(pair.name.c_str()).append("=").append(pair.value.c_str()).append("\n");
  return lines;
}

}  // namespace shop
