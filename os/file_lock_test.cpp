#include "os/file_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "os/file.h"
#include "tests/support/scratch_dir.h"

namespace {

using os::LockResult;

TEST(FileLock, WaitsBoundedWhileHeldAndTakesTheLockOnceFree) {
  ScratchDir dir;
  write_file(dir.file("lockfile"), "");
  std::FILE* holder = os::open_file(dir.file("lockfile"), "rb");
  std::FILE* waiter = os::open_file(dir.file("lockfile"), "rb");
  ASSERT_TRUE(holder && waiter);
  ASSERT_EQ(os::try_lock_file_for(holder, 0), LockResult::kLocked);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(os::try_lock_file_for(waiter, 300), LockResult::kTimedOut);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));

  std::fclose(holder);
  EXPECT_EQ(os::try_lock_file_for(waiter, 300), LockResult::kLocked);
  std::fclose(waiter);
}

// A lock that the file system refuses is not a wait that ran out: the caller
// learns it apart, with errno telling why.
TEST(FileLock, RefusedLockIsToldApartFromTheWait) {
  ScratchDir dir;
  write_file(dir.file("lockfile"), "");
  std::FILE* stream = os::open_file(dir.file("lockfile"), "rb");
  ASSERT_TRUE(stream);
  ::close(::fileno(stream));  // the descriptor under the stream is gone
  errno = 0;
  EXPECT_EQ(os::try_lock_file_for(stream, 60000), LockResult::kRefused);
  EXPECT_EQ(errno, EBADF);
  std::fclose(stream);
}

}  // namespace
