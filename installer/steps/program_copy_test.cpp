/*
 * Tests the program copy into the cgi-bin. It replaces a target that is running, tells a missing
 * source (1) from a failed copy (2) and leaves nothing behind. A separate test checks that removal
 * takes only the program.
 */
#include "installer/steps/program_copy.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace installer::steps {
namespace {

// 0 when stat fails, so a missing file never passes a mode check.
mode_t permissions(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sorted names make the comparison order-free and expose any temporary file left in the directory.
std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A program that is running from the target: it keeps running, and the
// target afterwards holds the new bytes, executable, with nothing left over.
TEST(CopyFileChecked, ReplacesAProgramWhileItRuns) {
  ScratchDir scratch;
  std::string source = scratch.file("cgi/shop");
  std::string cgi_bin = scratch.file("cgi-bin");
  std::filesystem::create_directories(scratch.file("cgi"));
  std::filesystem::create_directories(cgi_bin);
  std::string target = installed_program(cgi_bin);
  // A real executable, so the child can run from the target; its mode 0700 differs from the 0755
  // expected later.
  std::filesystem::copy_file("/bin/sleep", target);
  ::chmod(target.c_str(), 0700);
  write_file(source, "#!/bin/sh\necho new\n");
  ::chmod(source.c_str(), 0644);

  pid_t running = fork();
  if (running == 0) {
    // The child runs from the target itself. Linux refuses writes into a running executable, so
    // only a copy renamed into place succeeds.
    execl(target.c_str(), "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(running, 0);
  usleep(100 * 1000);  // let the child reach exec; the copy must work either way

  CopyResult result = copy_file_checked(source, target);
  // kill with signal 0 tests existence. waitpid with WNOHANG returns 0 only while the child has
  // not yet exited, which a kill alone cannot tell from an unreaped zombie.
  bool still_running = ::kill(running, 0) == 0 && ::waitpid(running, nullptr, WNOHANG) == 0;
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  EXPECT_EQ(result, kCopied);
  EXPECT_TRUE(still_running);
  EXPECT_EQ(read_file(target), "#!/bin/sh\necho new\n");
  EXPECT_EQ(permissions(target), 0755u);
  // Only the program's own name: no temporary copy remains.
  EXPECT_EQ(entries(cgi_bin), std::vector<std::string>{"shop"});
}

TEST(CopyFileChecked, TellsAMissingSourceFromAFailedCopy) {
  ScratchDir scratch;
  std::string source = scratch.file("shop");
  write_file(source, "program");
  std::string occupied = scratch.file("occupied");
  std::filesystem::create_directories(occupied + "/shop/inside");
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    CopyResult result;
  } cases[] = {
      {"new target", source, scratch.file("new"), kCopied},
      {"source missing", scratch.file("missing"), scratch.file("other"), kSourceMissing},
      {"target directory missing", source, scratch.file("no-such-dir/shop"), kCopyFailed},
      {"target is a directory", source, occupied + "/shop", kCopyFailed},
      {"source is a directory", occupied, scratch.file("from-directory"), kCopyFailed},
  };
  // "source is a directory" exists, so it must give 2, not 1; the target directory case fails
  // without disturbing its contents.
  for (const Case& c : cases) EXPECT_EQ(copy_file_checked(c.source, c.target), c.result) << c.name;
  EXPECT_EQ(read_file(scratch.file("new")), "program");
  // A missing source creates no target.
  EXPECT_FALSE(file_exists(scratch.file("other")));
  EXPECT_TRUE(file_exists(occupied + "/shop/inside"));
  EXPECT_EQ(entries(occupied), std::vector<std::string>{"shop"});
}

TEST(RemoveCopiedProgram, RemovesOnlyTheProgram) {
  ScratchDir scratch;
  write_file(scratch.file("shop"), "program");
  write_file(scratch.file("other.cgi"), "other");
  remove_copied_program(scratch.path());
  // The program is already gone, so this call finds nothing to delete.
  remove_copied_program(scratch.path());  // a second time goes unnoticed
  EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{"other.cgi"});
}

}  // namespace
}  // namespace installer::steps
