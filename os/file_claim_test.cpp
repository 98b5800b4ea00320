/*
 * Tests the claim lifecycle (create, conflict, release, reclaim) and which kinds of existing
 * entries count as left-overs.
 */
#include "os/file_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "tests/support/scratch_dir.h"

namespace {

TEST(FileClaim, CreatedFileIsClaimedAndItsNameTaken) {
  ScratchDir dir;
  std::optional<os::FileClaim> claim = os::create_claimed_file(dir.file("work"), 0600);
  ASSERT_TRUE(claim);
  // The name is taken, so a second exclusive create fails with EEXIST.
  EXPECT_FALSE(os::create_claimed_file(dir.file("work"), 0600));
  EXPECT_EQ(errno, EEXIST);
  // flock locks on separate open descriptions conflict even inside one process, so the live claim
  // blocks this.
  EXPECT_FALSE(os::claim_left_over_file(dir.file("work")));  // held by a live owner
  os::release_claim(*claim);
  // Once released, the same file now counts as a left-over.
  std::optional<os::FileClaim> again = os::claim_left_over_file(dir.file("work"));
  EXPECT_TRUE(again);
  if (again) os::release_claim(*again);
}

// Only a private regular file of ours that no one holds is a left-over.
TEST(FileClaim, LeftOverMustLookLikeOurWorkFile) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool claimed;
  } cases[] = {
      {"private file", [](const std::string& path) { write_file(path, "x"), chmod(path.c_str(), 0600); }, true},
      {"readable by others", [](const std::string& path) { write_file(path, "x"), chmod(path.c_str(), 0644); }, false},
      {"second name",
       [&](const std::string& path) {
         write_file(path, "x"), chmod(path.c_str(), 0600);
         // A hard link raises the link count to two.
         link(path.c_str(), (path + ".link").c_str());
       },
       false},
      {"symbolic link",
       [&](const std::string& path) {
         write_file(dir.file("target"), "x"), chmod(dir.file("target").c_str(), 0600);
         // Opening with O_NOFOLLOW refuses the link, even though its target would qualify.
         symlink(dir.file("target").c_str(), path.c_str());
       },
       false},
      {"fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, false},
      {"directory", [](const std::string& path) { mkdir(path.c_str(), 0700); }, false},
      {"missing", [](const std::string&) {}, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case gets its own name, so no earlier entry gets in the way.
    const std::string path = dir.file("case" + std::to_string(number++));
    c.make(path);
    std::optional<os::FileClaim> claim = os::claim_left_over_file(path);
    EXPECT_EQ(claim.has_value(), c.claimed) << c.name;
    if (claim) os::release_claim(*claim);
  }
}

}  // namespace
