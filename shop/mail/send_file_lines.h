// A text file as mail text.
//
// `send_file_lines` opens the file at `path` (the program's notation) in text
// mode and puts each of its lines, without trailing blanks, tabs and line
// ends, onto `sink`. It stops after the line during which the file ended, so
// a file that ends with a line end gives one last empty line. A file that
// cannot be opened puts nothing; the result is then the note
// "Could not open file '<path>'" for the answer.
#pragma once
#include <optional>
#include <string>

#include "shop/template/line_sink.h"

namespace shop {

std::optional<std::string> send_file_lines(const std::string& path, LineSink& sink);

}  // namespace shop
