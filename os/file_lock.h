// Locks on open files, for read-modify-write cycles that concurrent runs share.
//
// All take a binary stream of `open_file` (a mode with "b"). The lock is an
// advisory whole-file lock that every run of the program takes the same way;
// closing the stream, or the end of the process, releases it.
// `lock_file` waits until it holds the lock. `try_lock_file_for` waits at most
// `limit_ms` milliseconds for a holder to let it go, and tells a wait that
// ran out apart from a lock that the file system refused (errno tells why;
// a network file system that lost its servers refuses locks at once).
// `resize_file` flushes the stream and cuts or extends the file to `size`
// bytes. `lock_file` and `resize_file` return false on failure.
#pragma once
#include <cstdio>

namespace os {

enum class LockResult { kLocked, kTimedOut, kRefused };

bool lock_file(std::FILE* stream);
LockResult try_lock_file_for(std::FILE* stream, int limit_ms);
bool resize_file(std::FILE* stream, long size);

}  // namespace os
