#include "installer/port/file_replacement.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t permissions(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void put(FileReplacement& replacement, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), replacement.stream());
}

TEST(FileReplacement, TwoRunsAtOnceNeverShareTheirNewFile) {
  ScratchDir scratch;
  std::string target = scratch.file("shop.conf");
  write_file(target, "old\n");
  std::optional<FileReplacement> first = FileReplacement::begin(target);
  std::optional<FileReplacement> second = FileReplacement::begin(target);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->temporary_path(), second->temporary_path());
  EXPECT_EQ(std::filesystem::path(first->temporary_path()).parent_path(), scratch.path());
  put(*first, "first\n");
  put(*second, "second\n");
  EXPECT_EQ(read_file(target), "old\n");

  EXPECT_TRUE(first->commit());
  EXPECT_EQ(read_file(target), "first\n");
  EXPECT_TRUE(second->commit());
  EXPECT_EQ(read_file(target), "second\n");
  EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{"shop.conf"});
}

TEST(FileReplacement, DroppedWithoutCommitLeavesTheTargetAsItWas) {
  ScratchDir scratch;
  std::string target = scratch.file("shop.conf");
  write_file(target, "old\n");
  {
    std::optional<FileReplacement> replacement = FileReplacement::begin(target);
    ASSERT_TRUE(replacement);
    put(*replacement, "half of the new text");
  }
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{"shop.conf"});
}

TEST(FileReplacement, PermissionsGivenKeptOrDefault) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    bool existing;
    mode_t existing_mode;
    std::optional<unsigned> mode;
    mode_t result;
  } cases[] = {
      {"given", true, 0600, 0755u, 0755}, {"kept", true, 0640, std::nullopt, 0640},
      {"new file", false, 0, std::nullopt, 0644}, {"new file given", false, 0, 0750u, 0750},
  };
  for (const Case& c : cases) {
    std::string target = scratch.file(c.name);
    if (c.existing) {
      write_file(target, "old");
      ::chmod(target.c_str(), c.existing_mode);
    }
    std::optional<FileReplacement> replacement = FileReplacement::begin(target, c.mode);
    ASSERT_TRUE(replacement) << c.name;
    ASSERT_TRUE(replacement->commit()) << c.name;
    EXPECT_EQ(permissions(target), c.result) << c.name;
  }
}

TEST(FileReplacement, RefusesWhatCannotBeItsTarget) {
  ScratchDir scratch;
  std::string long_name = scratch.path() + "/" + std::string(600, 'n');
  for (const std::string& target : {long_name, scratch.file("missing-dir/shop.conf"), scratch.path() + "/"})
    EXPECT_FALSE(FileReplacement::begin(target).has_value()) << target;
  EXPECT_TRUE(entries(scratch.path()).empty());
}

}  // namespace
}  // namespace installer::port
