/*
 * Thin front-end wrappers that hold standard input in memory and read request arguments from it
 * line by line.
 */
#include "shop/front/readers.h"

#include "os/standard_input.h"

bool load_request(std::size_t max_bytes) { return os::hold_standard_input(max_bytes); }

std::FILE* request_stream() { return stdin; }

bool next_arg(std::string& field, std::size_t max_chars) {
  return read_whole_line(request_stream(), field, max_chars) >= 0;
}
