// Locks on open files, for read-modify-write cycles that concurrent runs share.
//
// Both take a binary stream of `open_file` (a mode with "b").
// `lock_file` waits until it holds the only lock on the file under `stream`
// (an advisory whole-file lock that every run of the program takes the same
// way); closing the stream releases it. `resize_file` flushes the stream and
// cuts or extends the file to `size` bytes. Both return false on failure.
#pragma once
#include <cstdio>

namespace port {

bool lock_file(std::FILE* stream);
bool resize_file(std::FILE* stream, long size);

}  // namespace port
