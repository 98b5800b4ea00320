// The argument lists of the searches: a count line, then that many entry
// lines. Every line is read whole, trailing blanks, tabs and line ends removed.
//
// The count is a base-10 number of zero or more, optionally after white space
// and with a sign; an empty line counts as 0. Anything else (other text, a
// negative count, the end mark) answers kBadNumberFormat and a line end, logs
// it under "SEARCH" in the error log and ends the run with status 0.
//
// The entries keep their order. The end mark among them closes the list; the
// entry lines after it are still read and dropped. Lines that the request
// does not have read as empty lines: when the request ends before the count
// is reached, the list gets one empty entry for all of them and reading
// stops, so the list only ever grows with lines actually sent.
#pragma once
#include <string>
#include <vector>

#include "shop/front/request.h"

namespace shop {

extern const char* const kBadNumberFormat;

std::vector<std::string> read_argument_list(Request& request);

}  // namespace shop
