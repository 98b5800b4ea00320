// A command's request: the database directory and the argument lines that
// follow the command name.
//
// The directory always ends in "/" or "\". The argument lines are read once,
// in order, by the readers below, each reading as its line reader in
// shop/common/line_readers.h does: `next_arg` as `read_whole_line` into a
// field of `max_chars` characters (false once the lines have ended, the
// field then empty), `next_long_line` as `read_long_line`, `read_pairs` as
// its namesake. `ended` tells whether a reader has met the end of the lines.
// `stream` gives the lines themselves to what reads the rest of the request
// as a whole, such as a mail's template.
//
// A request reads the lines from a stream that stays its caller's (the front
// end passes standard input, held in memory in text mode), or from a text of
// its own, taken byte for byte, as a test or a tool builds it.
#pragma once
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "shop/common/name_value_list.h"

namespace shop {

class Request {
 public:
  Request(std::string database_dir, std::FILE* lines);
  Request(std::string database_dir, std::string_view lines);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  const std::string& database_dir() const { return database_dir_; }

  bool next_arg(std::string& field, std::size_t max_chars);
  std::optional<std::string> next_long_line();
  void read_pairs(NameValueList& list, std::size_t max_pairs = std::numeric_limits<std::size_t>::max());
  bool ended() const;
  std::FILE* stream() { return lines_; }

 private:
  std::string database_dir_;
  std::string text_;  // the lines, when the request holds them itself
  std::FILE* lines_;
  bool owns_lines_;
};

}  // namespace shop
