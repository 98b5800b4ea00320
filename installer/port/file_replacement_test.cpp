/*
 * Tests FileReplacement against real files in a scratch directory. They cover two replacements of
 * one target at once, a replacement dropped without commit, the permission bits it gives, and the
 * targets it refuses. When run as root, they also cover the owner, mode and access ACL it keeps,
 * and the links and user-owned directories it will not work through. Each test checks the target's
 * bytes and, where it matters, that no hidden new file is left in the directory.
 */
#include "installer/port/file_replacement.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/file_tree.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

// The return count is not checked; the bytes reach the target only at commit, as the tests below
// show.
void put(FileReplacement& replacement, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), replacement.stream());
}

// Each begin gets its own hidden name, so two replacements can write at the same time; the later
// commit wins.
TEST(FileReplacement, TwoRunsAtOnceNeverShareTheirNewFile) {
  ScratchDir scratch;
  std::string target = scratch.file("shop.conf");
  write_file(target, "old\n");
  std::optional<FileReplacement> first = FileReplacement::begin(target);
  std::optional<FileReplacement> second = FileReplacement::begin(target);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->temporary_path(), second->temporary_path());
  // The new file sits in the target's own directory, so the rename that commits it stays inside
  // that directory.
  EXPECT_EQ(std::filesystem::path(first->temporary_path()).parent_path(), scratch.path());
  put(*first, "first\n");
  put(*second, "second\n");
  // Nothing written to either stream is visible at the target before a commit.
  EXPECT_EQ(read_file(target), "old\n");

  EXPECT_TRUE(first->commit());
  EXPECT_EQ(read_file(target), "first\n");
  EXPECT_TRUE(second->commit());
  EXPECT_EQ(read_file(target), "second\n");
  // Both hidden names are gone, because each commit renamed its new file onto the target.
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"shop.conf"});
}

TEST(FileReplacement, DroppedWithoutCommitLeavesTheTargetAsItWas) {
  ScratchDir scratch;
  std::string target = scratch.file("shop.conf");
  write_file(target, "old\n");
  {
    std::optional<FileReplacement> replacement = FileReplacement::begin(target);
    ASSERT_TRUE(replacement);
    // The scope ends before any commit, so the destructor must remove this half-written file.
    put(*replacement, "half of the new text");
  }
  // The old bytes are still in place, and only the target is left in the directory.
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"shop.conf"});
}

// A given mode wins over the existing one (0600 becomes 0755). Without one, the existing bits stay
// (0640). A new file gets 0644 unless a mode is given.
TEST(FileReplacement, PermissionsGivenKeptOrDefault) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    bool existing;
    mode_t existing_mode;
    std::optional<unsigned> mode;
    mode_t result;
  } cases[] = {
      {"given", true, 0600, 0755u, 0755},
      {"kept", true, 0640, std::nullopt, 0640},
      {"new file", false, 0, std::nullopt, 0644},
      {"new file given", false, 0, 0750u, 0750},
  };
  for (const Case& c : cases) {
    std::string target = scratch.file(c.name);
    if (c.existing) {
      // The chmod after write_file sets existing_mode exactly, whatever the test's umask did to
      // the created file.
      write_file(target, "old");
      ::chmod(target.c_str(), c.existing_mode);
    }
    std::optional<FileReplacement> replacement = FileReplacement::begin(target, c.mode);
    ASSERT_TRUE(replacement) << c.name;
    ASSERT_TRUE(replacement->commit()) << c.name;
    EXPECT_EQ(permission_bits(target), c.result) << c.name;
  }
}

// A 600-byte name, a missing directory and a path ending in a slash each make begin answer
// nothing, and none leaves a file behind.
TEST(FileReplacement, RefusesWhatCannotBeItsTarget) {
  ScratchDir scratch;
  std::string long_name = scratch.path() + "/" + std::string(600, 'n');
  for (const std::string& target : {long_name, scratch.file("missing-dir/shop.conf"), scratch.path() + "/"})
    EXPECT_FALSE(FileReplacement::begin(target).has_value()) << target;
  EXPECT_TRUE(sorted_entries(scratch.path()).empty());
}

// getfacl's -c drops the comment header and -p keeps the leading slash, so two listings of one
// path compare as plain text.
std::string getfacl(const std::string& path) {
  return run_process({.argv = {"/usr/bin/env", "getfacl", "-c", "-p", path}, .env = inherited_environment()}).out;
}

// An upgrade replaces a file the merchant may have given to another owner,
// narrowed or opened to one more account: all of that stays.
TEST(FileReplacement, KeepsTheOwnerTheModeAndTheAccessAclOfTheFileItReplaces) {
  // Only root can give files to another account and set their ACLs, so other runs skip.
  if (::geteuid() != 0) GTEST_SKIP() << "gives files to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  struct Case {
    const char* name;
    mode_t mode;
    const char* acl;  // setfacl -m entries, or empty
    bool of_nobody;
  } cases[] = {
      {"plain", 0640, "", false},
      {"of another account", 0600, "", true},
      {"with a named entry", 0640, "u:www-data:r--", true},
  };
  // The directory hands a default ACL down; the old file had its own rights.
  ASSERT_EQ(run_process({.argv = {"/usr/bin/env", "setfacl", "-m", "d:u:nobody:rwx", scratch.path()},
                         .env = inherited_environment()})
                .status,
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = scratch.file(c.name);
    write_file(target, "old");
    // The -b option strips the entries the file took from the directory's default ACL, so each
    // case starts from exactly its own rights.
    ASSERT_EQ(run_process({.argv = {"/usr/bin/env", "setfacl", "-b", target}, .env = inherited_environment()}).status,
              0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    // An empty acl string means the case adds no named entry.
    if (*c.acl) {
      ASSERT_EQ(run_process({.argv = {"/usr/bin/env", "setfacl", "-m", c.acl, target}, .env = inherited_environment()})
                    .status,
                0);
    }
    if (c.of_nobody) {
      ASSERT_EQ(::chown(target.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    std::string acl_before = getfacl(target);

    std::optional<FileReplacement> replacement = FileReplacement::begin(target);
    ASSERT_TRUE(replacement);
    put(*replacement, "new");
    ASSERT_TRUE(replacement->commit());

    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(read_file(target), "new");
    // A new inode shows the file was replaced by a rename, not rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The comparison covers the permission, setuid, setgid and sticky bits, not the file type.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    // The old access ACL survives, not the default ACL that the directory would hand to a newly
    // created file.
    EXPECT_EQ(getfacl(target), acl_before);
  }
}

// A link at the target's name is replaced, never written through; a target
// in a directory another account could change is not touched at all.
TEST(FileReplacement, NeitherFollowsALinkNorWorksWhereAUserCouldRedirectIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  // The link in mine points at this file, so a write through the link would change it.
  std::string outside = scratch.file("outside");
  write_file(outside, "outside");
  // This directory is owned by another account, so every path through it must be refused.
  std::string users = scratch.file("users");
  ASSERT_EQ(::mkdir(users.c_str(), 0755), 0);
  ASSERT_EQ(::chown(users.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::string mine = scratch.file("mine");
  ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (mine + "/shop.conf").c_str()), 0);
  // The link to-mine lies in users and is owned by the other account, so the walk refuses it even
  // though it leads to root's directory mine.
  ASSERT_EQ(::symlink(mine.c_str(), (users + "/to-mine").c_str()), 0);
  ASSERT_EQ(::lchown((users + "/to-mine").c_str(), nobody->pw_uid, nobody->pw_gid), 0);

  // The first path has a user-owned directory; the second passes through a user-owned link.
  for (const std::string& refused : {users + "/shop.conf", users + "/to-mine/shop.conf"})
    EXPECT_FALSE(FileReplacement::begin(refused)) << refused;
  // No hidden new file was created in users.
  EXPECT_TRUE(sorted_entries(users) == std::vector<std::string>{"to-mine"});

  // mine is root's, so begin succeeds, although shop.conf there is a link to outside.
  std::optional<FileReplacement> replacement = FileReplacement::begin(mine + "/shop.conf");
  ASSERT_TRUE(replacement);
  put(*replacement, "new");
  ASSERT_TRUE(replacement->commit());
  // The link itself was replaced by a regular file, and outside kept its bytes.
  EXPECT_EQ(read_file(outside), "outside");
  EXPECT_FALSE(std::filesystem::is_symlink(mine + "/shop.conf"));
  EXPECT_EQ(read_file(mine + "/shop.conf"), "new");
}

}  // namespace
}  // namespace installer::port
