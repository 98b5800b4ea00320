/*
 * Reads a request's argument lines from a caller's stream, or from an in-memory copy opened as a
 * stream, and hands each read to the shared line readers.
 */
#include "shop/front/request.h"

#include "base/fatal.h"
#include "shop/common/line_readers.h"

namespace shop {

Request::Request(std::string database_dir, std::FILE* lines)
    : database_dir_(std::move(database_dir)), lines_(lines), owns_lines_(false) {}

Request::Request(std::string database_dir, std::string_view lines)
    : database_dir_(std::move(database_dir)), text_(lines), lines_(nullptr), owns_lines_(true) {
  // The stream reads text_'s own buffer, so text_ must be filled first; it is declared before
  // lines_.
  lines_ = fmemopen(text_.data(), text_.size(), "r");
  if (!lines_) fatal("Not enough memory");
}

Request::~Request() {
  if (owns_lines_ && lines_) std::fclose(lines_);
}

bool Request::next_arg(std::string& field, std::size_t max_chars) {
  return read_whole_line(lines_, field, max_chars) >= 0;
}

std::optional<std::string> Request::next_long_line() { return read_long_line(lines_); }

void Request::read_pairs(NameValueList& list, std::size_t max_pairs) { shop::read_pairs(lines_, list, max_pairs); }

// feof turns true only after a read has hit the end, not as soon as the last line has been read.
bool Request::ended() const { return std::feof(lines_) != 0; }

}  // namespace shop
