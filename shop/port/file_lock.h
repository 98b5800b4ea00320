// Locks on open files, for read-modify-write cycles that concurrent runs share.
//
// All take a binary stream of `open_file` (a mode with "b"). The lock is an
// advisory whole-file lock that every run of the program takes the same way;
// closing the stream, or the end of the process, releases it.
// `lock_file` waits until it holds the lock. `try_lock_file_for` waits at most
// `limit_ms` milliseconds for a holder to let it go. `resize_file` flushes the
// stream and cuts or extends the file to `size` bytes. All return false on
// failure (for `try_lock_file_for`, also when the time ran out).
#pragma once
#include <cstdio>

namespace port {

bool lock_file(std::FILE* stream);
bool try_lock_file_for(std::FILE* stream, int limit_ms);
bool resize_file(std::FILE* stream, long size);

}  // namespace port
