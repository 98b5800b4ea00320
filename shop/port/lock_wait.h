// Waiting a bounded time for the lock on a file.
//
// `try_lock_file_for` takes the same advisory whole-file lock as `lock_file`
// (file_lock.h) on the file under `stream`, a binary stream of `open_file`,
// but waits at most `limit_ms` milliseconds for a holder to let it go. It
// returns true once it holds the lock, false when the time ran out or the
// lock cannot be taken at all. Closing the stream, or the end of the process,
// releases the lock.
#pragma once
#include <cstdio>

namespace port {

bool try_lock_file_for(std::FILE* stream, int limit_ms);

}  // namespace port
