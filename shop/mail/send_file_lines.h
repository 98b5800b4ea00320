// A text file as mail text.
//
// `send_file_lines` opens the file at `path` (the program's notation) in text
// mode and puts each of its lines, without trailing blanks, tabs and line
// ends, onto `sink`. It stops after the line during which the file ended, so
// a file that ends with a line end gives one last empty line. A file that
// cannot be opened puts nothing and prints "Could not open file '<path>'".
#pragma once
#include <string>

#include "shop/template/line_sink.h"

void send_file_lines(const std::string& path, LineSink& sink);
