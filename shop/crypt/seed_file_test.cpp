#include "shop/crypt/seed_file.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

std::string draw(RandomPool& pool, std::size_t size) {
  std::string bytes(size, '\0');
  pool_read(pool, bytes.data(), size);
  return bytes;
}

TEST(SeedFile, IsReadStirredAndRewrittenWith408NewBytes) {
  ScratchDir dir;
  std::string seed(24, 's');
  write_file(dir.file("randseed.bin"), seed);
  RandomPool pool;
  ASSERT_TRUE(stir_seed_file(pool, dir.file("randseed.bin")));
  std::string rewritten = read_file(dir.file("randseed.bin"));
  EXPECT_EQ(rewritten.size(), 408u);
  EXPECT_NE(rewritten.substr(0, 24), seed);

  // A longer file is cut back to 408 bytes, and each use leaves a new seed.
  write_file(dir.file("randseed.bin"), std::string(1000, 'x'));
  ASSERT_TRUE(stir_seed_file(pool, dir.file("randseed.bin")));
  std::string first = read_file(dir.file("randseed.bin"));
  EXPECT_EQ(first.size(), 408u);
  ASSERT_TRUE(stir_seed_file(pool, dir.file("randseed.bin")));
  EXPECT_NE(read_file(dir.file("randseed.bin")), first);
}

// The same seed file and the same clock must still give different keys: the
// operating system's random source is mixed in.
TEST(SeedFile, SameSeedGivesDifferentOutput) {
  ScratchDir dir;
  std::string keys[2];
  for (std::string& key : keys) {
    write_file(dir.file("randseed.bin"), std::string(408, '\x11'));
    RandomPool pool;
    ASSERT_TRUE(stir_seed_file(pool, dir.file("randseed.bin")));
    key = draw(pool, 16);
  }
  EXPECT_NE(keys[0], keys[1]);
}

TEST(SeedFile, MissingOrShortFileIsRefusedAndLeftAlone) {
  ScratchDir dir;
  RandomPool pool;
  EXPECT_FALSE(stir_seed_file(pool, dir.file("randseed.bin")));
  EXPECT_FALSE(file_exists(dir.file("randseed.bin")));
  write_file(dir.file("randseed.bin"), std::string(23, 'x'));
  EXPECT_FALSE(stir_seed_file(pool, dir.file("randseed.bin")));
  EXPECT_EQ(read_file(dir.file("randseed.bin")), std::string(23, 'x'));
}

// Two runs that use the seed at once take turns: while one holds the file,
// the other waits, so both read different seeds.
TEST(SeedFile, ConcurrentRunsTakeTurns) {
  ScratchDir dir;
  write_file(dir.file("randseed.bin"), std::string(408, 'c'));
  std::FILE* held = std::fopen(dir.file("randseed.bin").c_str(), "r+b");
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(flock(fileno(held), LOCK_EX), 0);
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  ChildProcess child([&] {
    std::fclose(held);  // the copy of the locked file would keep the lock held
    RandomPool pool;
    bool ok = stir_seed_file(pool, dir.file("randseed.bin"));
    (void)!write(done[1], ok ? "y" : "n", 1);
    return 0;
  });
  close(done[1]);
  usleep(200000);
  pollfd waiting{done[0], POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0);  // still waiting for the lock
  EXPECT_EQ(read_file(dir.file("randseed.bin")), std::string(408, 'c'));
  std::fclose(held);  // lets it go
  char answer = 0;
  EXPECT_EQ(read(done[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  close(done[0]);
  child.wait();
  EXPECT_NE(read_file(dir.file("randseed.bin")), std::string(408, 'c'));
}

}  // namespace

}  // namespace shop
