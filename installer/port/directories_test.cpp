/*
 * Checks the directory helpers against a scratch tree holding two directories, a nested directory,
 * a file and a link to a directory. Also checks is_within on edge cases and setup library loading
 * from prepared directories, including ones missing entry points.
 */
#include "installer/port/directories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "installer/port/setup_library.h"
#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

namespace fs = std::filesystem;

TEST(Directories, ListingCreationAndCanonicalPaths) {
  ScratchDir scratch;
  // The scratch path itself may lie beneath a link, so the expected values use its canonical form
  // to match what canonical_directory returns.
  const std::string root = fs::canonical(scratch.path()).string();
  fs::create_directories(root + "/b/inner");
  fs::create_directories(root + "/a");
  write_file(root + "/file", "x");
  fs::create_directory_symlink(root + "/b", root + "/c-link");

  // Sorted, with the link to "b" included and the plain file left out.
  EXPECT_EQ(subdirectories(root), (std::vector<std::string>{"a", "b", "c-link"}));
  EXPECT_TRUE(subdirectories(root + "/absent").empty());

  EXPECT_TRUE(make_directory(root + "/new"));
  EXPECT_FALSE(make_directory(root + "/new")) << "exists already";
  EXPECT_FALSE(make_directory(root + "/missing/new")) << "one level only";
  EXPECT_TRUE(fs::is_directory(root + "/new"));

  // "c-link" resolves to "b", and "inner/.." leads back to it.
  EXPECT_EQ(canonical_directory(root + "/c-link/inner/.."), root + "/b");
  // Backslashes from the user are taken as separators.
  EXPECT_EQ(canonical_directory(root + "\\b\\inner"), root + "/b/inner");
  EXPECT_EQ(canonical_directory(root + "/file"), std::nullopt);
  EXPECT_EQ(canonical_directory(root + "/absent"), std::nullopt);
  // A 600-character component is longer than a Linux file name may be, so the path cannot resolve.
  EXPECT_EQ(canonical_directory(root + "/" + std::string(600, 'x')), std::nullopt);
}

TEST(IsWithin, WholeComponentsOnly) {
  struct Case {
    const char* start;
    const char* directory;
    bool inside;
  } cases[] = {
      {"/srv/www", "/srv/www", true},
      {"/srv/www", "/srv/www/shop", true},
      {"/srv/www", "/srv/www2", false},
      {"/srv/www", "/tmp/srv/www", false},
      {"/srv/www", "/srv", false},
      {"/srv/www", "/", false},
      {"/", "/srv", true},
      {"/", "/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_within(c.start, c.directory), c.inside) << c.directory;
}

TEST(Directories, ProgramPathMountsAndDirectoryPart) {
  EXPECT_EQ(fs::path(program_path()).filename(), "installer_port_test");
  EXPECT_EQ(directory_part("/opt/tradewell/installer"), "/opt/tradewell");
  EXPECT_EQ(directory_part("installer"), "");
  const auto mounts = mount_points();
  ASSERT_FALSE(mounts.empty());
  EXPECT_EQ(mounts.front(), "/");
  EXPECT_EQ(std::count(mounts.begin(), mounts.end(), "/"), 1);
}

TEST(SetupLibrary, BesideTheProgramFirstAndEveryEntryPoint) {
  SetupEntryPoints complete;
  // The SETUP_DOUBLE_* directories are given by the build. The complete one yields callable entry
  // points whose results are checked here.
  ASSERT_TRUE(load_setup_library(SETUP_DOUBLE_COMPLETE_DIR, complete));
  EXPECT_EQ(complete.valid_user("User"), 1);
  EXPECT_EQ(complete.add_security("/d", "u", 0x1u), 0);

  SetupEntryPoints incomplete;
  // Loading fails when any entry point is missing, yet the ones it found stay stored and the
  // missing one stays null.
  EXPECT_FALSE(load_setup_library(SETUP_DOUBLE_INCOMPLETE_DIR, incomplete));
  EXPECT_NE(incomplete.fat_check, nullptr) << "found names stay stored";
  EXPECT_NE(incomplete.valid_user, nullptr);
  EXPECT_EQ(incomplete.add_security, nullptr);

  // A directory without the library yields no entry point at all.
  ScratchDir empty;
  SetupEntryPoints none;
  EXPECT_FALSE(load_setup_library(empty.path(), none));
  EXPECT_EQ(none.fat_check, nullptr);
}

}  // namespace
}  // namespace installer::port
