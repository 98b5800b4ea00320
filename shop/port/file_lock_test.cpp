/*
 * Checks that a bounded lock attempt waits its full limit while another stream holds the lock, and
 * succeeds once that stream closes.
 */
#include "shop/port/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "shop/port/file.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(FileLock, WaitsBoundedWhileHeldAndTakesTheLockOnceFree) {
  ScratchDir dir;
  write_file(dir.file("lockfile"), "");
  // The file is opened twice, so the waiter's lock must contend with the holder's.
  std::FILE* holder = port::open_file(dir.file("lockfile"), "rb");
  std::FILE* waiter = port::open_file(dir.file("lockfile"), "rb");
  ASSERT_TRUE(holder && waiter);
  ASSERT_TRUE(port::try_lock_file_for(holder, 0));

  auto start = std::chrono::steady_clock::now();
  // At least the full 300 ms must pass before the attempt gives up.
  EXPECT_FALSE(port::try_lock_file_for(waiter, 300));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));

  std::fclose(holder);
  EXPECT_TRUE(port::try_lock_file_for(waiter, 300));
  std::fclose(waiter);
}

}  // namespace
