// Reading a stream's file at an offset, leaving the stream's position alone.
//
// `read_at` first flushes what the stream holds unwritten, so it reads the
// file's current bytes, then reads up to `size` bytes at `offset`. It returns
// the number of bytes read, fewer than `size` only at the end of the file, or
// -1 on an error.
#pragma once
#include <cstddef>
#include <cstdio>

namespace os {

long long read_at(std::FILE* file, long long offset, char* buffer, std::size_t size);

}  // namespace os
