/*
 * Tests the program copy and its removal against real files in scratch directories: a replacement
 * while the old copy runs, the three results, refusal of paths another account could redirect, a
 * link at the program's name, and removal. The root-only tests give directories and links to the
 * account nobody to make redirectable paths; each case table checks the result, then the tree
 * afterwards shows nothing was written or removed where the path was refused.
 */
#include "installer/engine/program_copy.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/file_tree.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::engine {
namespace {

// A program that is running from the target: it keeps running, and the
// target afterwards holds the new bytes, executable, with nothing left over.
TEST(CopyFileChecked, ReplacesAProgramWhileItRuns) {
  ScratchDir scratch;
  std::string source = scratch.file("cgi/shop");
  std::string cgi_bin = scratch.file("cgi-bin");
  std::filesystem::create_directories(scratch.file("cgi"));
  std::filesystem::create_directories(cgi_bin);
  std::string target = installed_program(cgi_bin);
  // A real binary at the target, so the child below executes the very file the copy then replaces;
  // on Linux writing into a running executable fails, replacing its name does not.
  std::filesystem::copy_file("/bin/sleep", target);
  ::chmod(target.c_str(), 0700);
  write_file(source, "#!/bin/sh\necho new\n");
  ::chmod(source.c_str(), 0644);

  ChildProcess running([&] { return execl(target.c_str(), "sleep", "30", static_cast<char*>(nullptr)); });
  ASSERT_GT(running.pid(), 0);
  usleep(100 * 1000);  // let the child reach exec; the copy must work either way

  CopyResult result = copy_file_checked(source, target);
  // Read right after the copy, well within sleep's 30 seconds, so a stopped child means the copy
  // disturbed it.
  bool still_running = running.running();

  EXPECT_EQ(result, kCopied);
  EXPECT_TRUE(still_running);
  EXPECT_EQ(read_file(target), "#!/bin/sh\necho new\n");
  EXPECT_EQ(permission_bits(target), 0755u);
  // Only "shop" is left: the temporary name the copy wrote under was renamed away.
  EXPECT_EQ(sorted_entries(cgi_bin), std::vector<std::string>{"shop"});
}

TEST(CopyFileChecked, TellsAMissingSourceFromAFailedCopy) {
  ScratchDir scratch;
  std::string source = scratch.file("shop");
  write_file(source, "program");
  std::string occupied = scratch.file("occupied");
  // A non-empty directory named shop, so renaming the copy onto it fails and its content must
  // survive.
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
  for (const Case& c : cases) EXPECT_EQ(copy_file_checked(c.source, c.target), c.result) << c.name;
  EXPECT_EQ(read_file(scratch.file("new")), "program");
  // The missing-source case created no target.
  EXPECT_FALSE(file_exists(scratch.file("other")));
  EXPECT_TRUE(file_exists(occupied + "/shop/inside"));
  // The refused copy left no temporary file beside the directory.
  EXPECT_EQ(sorted_entries(occupied), std::vector<std::string>{"shop"});
}

// A cgi-bin or an unpacked program that a local user could redirect after
// it was chosen: root writes nothing there, nor where a link leads. A link
// that root owns (an administrator's own) is followed.
TEST(CopyFileChecked, NeverWritesWhereALocalUserCouldRedirectIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  const std::string source = scratch.file("install/cgi/shop");
  std::filesystem::create_directories(scratch.file("install/cgi"));
  write_file(source, "program");
  const std::string real_cgi = scratch.file("real-cgi");
  const std::string users = scratch.file("users");
  std::filesystem::create_directories(real_cgi);
  std::filesystem::create_directories(users + "/cgi-bin");
  // users belongs to nobody, so that account could replace the cgi-bin below it after it was
  // chosen.
  ASSERT_EQ(::chown(users.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::symlink(real_cgi.c_str(), scratch.file("cgi-of-root").c_str()), 0);
  ASSERT_EQ(::symlink(real_cgi.c_str(), scratch.file("cgi-of-user").c_str()), 0);
  // lchown gives the link itself to nobody and leaves real-cgi as it was; cgi-of-root, owned by
  // root, leads to the same place.
  ASSERT_EQ(::lchown(scratch.file("cgi-of-user").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // The source reached through a link, refused though the link leads to the real source.
  ASSERT_EQ(::symlink(source.c_str(), scratch.file("install/cgi/shop-link").c_str()), 0);
  // open-cgi is made mode 0777 next, so every account may change it.
  std::filesystem::create_directories(scratch.file("open-cgi"));
  ::chmod(scratch.file("open-cgi").c_str(), 0777);
  struct Case {
    const char* name;
    std::string source;
    std::string cgi_bin;
    CopyResult result;
  } cases[] = {
      {"cgi-bin inside a user's directory", source, users + "/cgi-bin", kCopyFailed},
      {"cgi-bin as a user's link", source, scratch.file("cgi-of-user"), kCopyFailed},
      {"cgi-bin every user may change", source, scratch.file("open-cgi"), kCopyFailed},
      {"source as a link", scratch.file("install/cgi/shop-link"), real_cgi, kCopyFailed},
      {"cgi-bin as root's link", source, scratch.file("cgi-of-root"), kCopied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case copies to the program's name inside its cgi-bin; only the root's-link case is
    // expected to write.
    EXPECT_EQ(copy_file_checked(c.source, installed_program(c.cgi_bin)), c.result);
  }
  EXPECT_TRUE(std::filesystem::is_empty(users + "/cgi-bin"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.file("open-cgi")));
  // The only write, through root's link, landed in real-cgi with mode 0755.
  EXPECT_EQ(read_file(installed_program(real_cgi)), "program");
  EXPECT_EQ(permission_bits(installed_program(real_cgi)), 0755u);
}

// The program's name in the cgi-bin held by a link to a file elsewhere: the
// link is replaced by the program, the file it led to stays as it was.
TEST(CopyFileChecked, ReplacesALinkAtTheProgramsNameWithoutFollowingIt) {
  ScratchDir scratch;
  const std::string source = scratch.file("shop");
  write_file(source, "program");
  const std::string cgi_bin = scratch.file("cgi-bin");
  std::filesystem::create_directories(cgi_bin);
  const std::string elsewhere = scratch.file("passwd");
  write_file(elsewhere, "root:x:0:0\n");
  // The program's name already is a link to a file whose contents must not change.
  ASSERT_EQ(::symlink(elsewhere.c_str(), installed_program(cgi_bin).c_str()), 0);

  EXPECT_EQ(copy_file_checked(source, installed_program(cgi_bin)), kCopied);

  EXPECT_EQ(read_file(elsewhere), "root:x:0:0\n");
  EXPECT_FALSE(std::filesystem::is_symlink(installed_program(cgi_bin)));
  EXPECT_EQ(read_file(installed_program(cgi_bin)), "program");
}

TEST(RemoveCopiedProgram, RemovesOnlyTheProgram) {
  ScratchDir scratch;
  write_file(scratch.file("shop"), "program");
  write_file(scratch.file("other.cgi"), "other");
  remove_copied_program(scratch.path());
  // The second call finds nothing to remove and must still return quietly.
  remove_copied_program(scratch.path());  // a second time goes unnoticed
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"other.cgi"});
}

// Through a cgi-bin that another account could redirect, nothing is removed.
TEST(RemoveCopiedProgram, RemovesNothingWhereALocalUserCouldRedirectIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  std::filesystem::create_directories(scratch.file("users/cgi-bin"));
  std::filesystem::create_directories(scratch.file("victim"));
  write_file(scratch.file("users/cgi-bin/shop"), "program");
  write_file(scratch.file("victim/shop"), "someone else's shop");
  ASSERT_EQ(::chown(scratch.file("users").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::symlink(scratch.file("victim").c_str(), scratch.file("users/link").c_str()), 0);
  // A link that nobody owns, inside nobody's directory, leading to the victim directory.
  ASSERT_EQ(::lchown(scratch.file("users/link").c_str(), nobody->pw_uid, nobody->pw_gid), 0);

  remove_copied_program(scratch.file("users/cgi-bin"));
  // Followed, this link would delete victim/shop; refused, both shops stay.
  remove_copied_program(scratch.file("users/link"));

  EXPECT_TRUE(file_exists(scratch.file("users/cgi-bin/shop")));
  EXPECT_EQ(read_file(scratch.file("victim/shop")), "someone else's shop");
}

}  // namespace
}  // namespace installer::engine
