/*
 * Writes and reads CSV for dbftool: csv_field and csv_record quote values as needed and end
 * records with CR LF. parse_csv walks the text with a Reader and reads values through read_value,
 * grouping them into records that remember their starting line. It stops at the first syntax error
 * and returns the records read so far, with the error and its line.
 */
#include "tools/dbftool/csv.h"

namespace dbftool {

std::string csv_field(std::string_view value) {
  // A value is quoted when it starts with a space or holds a comma, quote, CR or LF; each quote is
  // doubled, so a"b becomes "a""b".
  bool quote = !value.empty() && value.front() == ' ';
  quote = quote || value.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quote) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csv_record(const std::vector<std::string>& values) {
  // A record of one empty value is written as "", because parse_csv skips empty lines and a bare
  // CR LF would lose the record.
  if (values.size() == 1 && values[0].empty()) return "\"\"\r\n";
  std::string record;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) record += ',';
    record += csv_field(values[i]);
  }
  record += "\r\n";
  return record;
}

namespace {

struct Reader {
  std::string_view text;
  std::size_t at = 0;
  // Counted from 1, it grows at each record end and at each LF inside a quoted value.
  int line = 1;

  bool done() const { return at >= text.size(); }
  char peek() const { return text[at]; }
  // A record end at the reading position: CR LF or LF, taken if there.
  bool take_record_end() {
    std::size_t length = text.substr(at).starts_with("\r\n") ? 2 : text.substr(at).starts_with("\n") ? 1 : 0;
    if (length == 0) return false;
    at += length;
    ++line;
    return true;
  }
};

// One value from the reading position; false with `error` set on bad syntax.
bool read_value(Reader& in, std::string& value, std::string& error) {
  value.clear();
  if (in.done() || in.peek() != '"') {
    for (; !in.done(); ++in.at) {
      char c = in.peek();
      // An unquoted value ends at a comma, an LF, a CR LF or the end of the text, and it may be
      // empty.
      if (c == ',' || c == '\n' || in.text.substr(in.at).starts_with("\r\n")) break;
      if (c == '"') {
        error = "a double quote inside a value that does not start with one";
        return false;
      }
      if (c == '\r') {
        error = "a carriage return outside quotes";
        return false;
      }
      value += c;
    }
    return true;
  }
  ++in.at;
  for (;;) {
    if (in.done()) {
      error = "a quoted value that is never closed";
      return false;
    }
    char c = in.text[in.at++];
    if (c == '"') {
      // A doubled quote adds one quote to the value, and a single one closes the value.
      if (in.done() || in.peek() != '"') break;
      ++in.at;
    } else if (c == '\n') {
      ++in.line;
    }
    value += c;
  }
  if (!in.done() && in.peek() != ',' && in.peek() != '\n' && !in.text.substr(in.at).starts_with("\r\n")) {
    error = "text after the closing quote of a value";
    return false;
  }
  return true;
}

}  // namespace

CsvText parse_csv(std::string_view text) {
  CsvText result;
  Reader in{text};
  while (!in.done()) {
    // Empty lines between records are skipped.
    if (in.take_record_end()) continue;
    CsvRecord record;
    record.line = in.line;
    for (;;) {
      std::string value;
      const int value_line = in.line;
      if (!read_value(in, value, result.error)) {
        result.error_line = value_line;
        return result;
      }
      record.values.push_back(std::move(value));
      // "a,\n" gives the values "a" and "", because after the comma read_value meets the LF at
      // once and returns an empty value.
      if (in.done() || in.take_record_end()) break;
      ++in.at;  // the comma
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

}  // namespace dbftool
