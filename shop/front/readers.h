// The request: its body, held in memory, and its arguments.
//
// `load_request` takes the request body off standard input before anything
// reads it and keeps it in memory for `request_stream`, so that no handler
// starts on a body that turns out too long: false when the body has more than
// `max_bytes` bytes (the stream then gives only its first bytes).
//
// `next_arg` reads one argument of the request into a field of `max_chars`
// characters (cut as `read_whole_line` cuts); false once the input has ended,
// and the field is then empty. The line readers themselves are in
// shop/common/line_readers.h.
#pragma once
#include <cstdio>
#include <string>

#include "shop/common/line_readers.h"

bool load_request(std::size_t max_bytes);
std::FILE* request_stream();
bool next_arg(std::string& field, std::size_t max_chars);
