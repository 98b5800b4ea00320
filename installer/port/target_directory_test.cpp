/*
 * Checks, as root, that WorkingDirectory enters a directory only when the trusted walk accepts
 * every component, and that the previous working directory comes back afterwards. The test builds
 * a scratch tree in which one directory and one symbolic link belong to the nobody account. Each
 * case runs in its own block, so the destructor has run before the final comparison.
 */
#include "installer/port/target_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

std::string working_directory() { return std::filesystem::current_path().string(); }

// The extraction target is entered only where no other account could have
// redirected the path, and the process comes back where it was either way.
TEST(WorkingDirectory, EntersOnlyATargetNoOtherAccountCouldRedirect) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  const std::string base = std::filesystem::canonical(scratch.path()).string();
  std::filesystem::create_directories(base + "/shop");
  std::filesystem::create_directories(base + "/users/shop");
  ASSERT_EQ(::chown((base + "/users").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::symlink((base + "/shop").c_str(), (base + "/root-link").c_str()), 0);
  ASSERT_EQ(::symlink((base + "/shop").c_str(), (base + "/user-link").c_str()), 0);
  ASSERT_EQ(::lchown((base + "/user-link").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  struct Case {
    std::string path;
    std::string entered;  // the working directory inside, or empty when refused
    std::string refusal;
  } cases[] = {
      {base + "/shop", base + "/shop", ""},
      {base + "/root-link", base + "/shop", ""},
      {base + "/users/shop", "", base + "/users belongs to nobody"},
      {base + "/user-link", "", base + "/user-link belongs to nobody"},
      {base + "/missing", "", "No such file or directory"},
  };
  const std::string before = working_directory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      WorkingDirectory target(c.path);
      EXPECT_EQ(target.entered(), !c.entered.empty());
      EXPECT_EQ(working_directory(), c.entered.empty() ? before : c.entered);
      // An empty expected refusal is found at position 0 of any string, so for accepted cases this
      // check passes whatever refusal holds.
      EXPECT_NE(target.refusal().find(c.refusal), std::string::npos) << target.refusal();
    }
    EXPECT_EQ(working_directory(), before);
  }
}

}  // namespace
}  // namespace installer::port
