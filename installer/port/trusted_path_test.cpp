/*
 * Tests the trusted walk as root against a scratch tree that holds one example of each rule:
 * accepted and refused owners; group, world and access-list writers; a sticky directory; relative,
 * absolute, foreign and looping links; and a plain file. Each table row gives a path and the
 * expected walked path, or a fragment of the refusal with its errno. An accepted descriptor is
 * compared with the named path by device and inode. A last test covers backslash separators and
 * relative paths taken from the working directory.
 */
#include "installer/port/trusted_path.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

namespace fs = std::filesystem;

uid_t uid_of(const char* name) {
  const passwd* account = ::getpwnam(name);
  // A missing account yields 0, which SetUp rejects, so the tests cannot quietly use root in its
  // place.
  return account ? account->pw_uid : 0;
}

bool same_inode(int fd, const std::string& path) {
  struct stat opened {
  }, named{};
  // Equal device and inode numbers mean the descriptor and the name reach one file, whatever the
  // path text.
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// A scratch tree with one case of each kind, built as root:
//   ok/inner          root, 0755
//   mine/inner        owned by nobody
//   group/inner       0775
//   world/inner       0777
//   shared/root-kid   1777 holding a directory of root ...
//   shared/user-kid   ... and one of nobody
//   acl/inner         0755 with a named entry that writes
//   link-ok           root's link to ok (relative)
//   link-abs          root's link to <scratch>/ok (absolute)
//   link-user         nobody's link to ok
//   link-bad          root's link to mine
//   loop-a, loop-b    links to each other
//   file              a regular file
class TrustedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "builds trees owned by other accounts";
    ASSERT_NE(uid_of("nobody"), 0u);
    ::chmod(scratch.path().c_str(), 0755);
    base = fs::canonical(scratch.path()).string();
    for (const char* name :
         {"ok/inner", "mine/inner", "group/inner", "world/inner", "shared/root-kid", "shared/user-kid", "acl/inner"})
      fs::create_directories(at(name));
    // Every top directory is set to 0755 first, then three of them get the mode their case needs.
    for (const char* name : {"ok", "mine", "group", "world", "shared", "acl"}) ::chmod(at(name).c_str(), 0755);
    ::chmod(at("group").c_str(), 0775);
    ::chmod(at("world").c_str(), 0777);
    ::chmod(at("shared").c_str(), 01777);
    ASSERT_EQ(::chown(at("mine").c_str(), uid_of("nobody"), 0), 0);
    ASSERT_EQ(::chown(at("shared/user-kid").c_str(), uid_of("nobody"), 0), 0);
    // setfacl adds a named user with write access, which shows in the group bits as the mask. The
    // walk therefore refuses acl as writable by its group, and the expected text for acl/inner
    // names the group root.
    ProcessResult acl = run_process(
        {.argv = {"/usr/bin/env", "setfacl", "-m", "u:nobody:rwx", at("acl")}, .env = inherited_environment()});
    ASSERT_EQ(acl.status, 0) << acl.err;
    // link-ok and link-user have the same relative target and differ only in owner, so link-user
    // tests the owner rule on links by itself.
    fs::create_symlink("ok", at("link-ok"));
    fs::create_symlink(at("ok"), at("link-abs"));
    fs::create_symlink("ok", at("link-user"));
    ASSERT_EQ(::lchown(at("link-user").c_str(), uid_of("nobody"), 0), 0);
    fs::create_symlink("mine", at("link-bad"));
    fs::create_symlink("loop-b", at("loop-a"));
    fs::create_symlink("loop-a", at("loop-b"));
    write_file(at("file"), "x");
  }
  std::string at(const std::string& name) const { return base + "/" + name; }

  ScratchDir scratch;
  std::string base;
};

TEST_F(TrustedPath, OpensADirectoryOnlyWhenNobodyButRootCanChangeThePath) {
  // A trailing slash, "." and "..", and a leading "/../" all land on one walked path. A refusal
  // names the component as walked, so "link-bad/inner" reports mine, the link's target.
  struct Case {
    std::string path;
    std::string opened;   // the walked path on success, empty when refused
    std::string refusal;  // a part of the refusal
    int error;
  } cases[] = {
      {at("ok/inner"), at("ok/inner"), "", 0},
      {at("ok/inner/"), at("ok/inner"), "", 0},
      {at("ok/./inner/../inner"), at("ok/inner"), "", 0},
      {"/../" + at("ok"), at("ok"), "", 0},
      {at("link-ok/inner"), at("ok/inner"), "", 0},
      {at("link-abs"), at("ok"), "", 0},
      {at("link-ok/../shared/root-kid"), at("shared/root-kid"), "", 0},
      {at("shared/root-kid"), at("shared/root-kid"), "", 0},
      {at("mine/inner"), "", at("mine") + " belongs to nobody", 0},
      {at("mine"), "", at("mine") + " belongs to nobody", 0},
      {at("group/inner"), "", at("group") + " can be changed by the group root (mode 0775)", 0},
      {at("world/inner"), "", at("world") + " can be changed by every local user (mode 0777)", 0},
      {at("acl/inner"), "", at("acl") + " can be changed by the group root", 0},
      {at("shared/user-kid"), "", at("shared/user-kid") + " belongs to nobody", 0},
      {at("link-user"), "", at("link-user") + " belongs to nobody", 0},
      {at("link-bad/inner"), "", at("mine") + " belongs to nobody", 0},
      {at("missing/inner"), "", at("missing") + ": No such file or directory", ENOENT},
      {at("file"), "", at("file") + ": Not a directory", ENOTDIR},
      {at("file/inner"), "", at("file") + ": Not a directory", ENOTDIR},
      {at("loop-a"), "", "Too many levels of symbolic links", ELOOP},
      {"", "", "an empty path", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TrustedOpen opened = open_trusted_directory(c.path);
    EXPECT_EQ(static_cast<bool>(opened), !c.opened.empty()) << opened.refusal;
    EXPECT_EQ(opened.path, c.opened);
    EXPECT_EQ(opened.error, c.error);
    if (!c.opened.empty()) {
      EXPECT_TRUE(same_inode(opened.fd.get(), c.opened));
      EXPECT_EQ(::fcntl(opened.fd.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
    } else {
      EXPECT_NE(opened.refusal.find(c.refusal), std::string::npos) << opened.refusal;
    }
  }
}

TEST_F(TrustedPath, TheLastEntryIsOpenedAsItIsWithoutFollowingALink) {
  // link-in is a root-owned link inside an accepted directory; it is refused only because it is
  // the last entry, which is never followed.
  fs::create_symlink("inner", at("ok/link-in"));
  // user-file lies in the sticky directory and belongs to nobody, so the extra owner check for a
  // shared parent refuses it.
  write_file(at("shared/user-file"), "x");
  ASSERT_EQ(::chown(at("shared/user-file").c_str(), uid_of("nobody"), 0), 0);
  struct Case {
    std::string path;
    int flags;
    bool opened;
    std::string refusal;
  } cases[] = {
      {at("mine"), O_RDONLY | O_DIRECTORY, true, ""},  // an entry owned by a user is the caller's business
      {at("file"), O_RDONLY, true, ""},
      {at("link-ok/inner"), O_RDONLY | O_DIRECTORY, true, ""},
      {at("ok/link-in"), O_RDONLY | O_DIRECTORY, false, at("ok/link-in") + ": a symbolic link"},
      {at("ok/link-in"), O_RDONLY, false, at("ok/link-in") + ": a symbolic link"},
      {at("mine/inner"), O_RDONLY | O_DIRECTORY, false, at("mine") + " belongs to nobody"},
      {at("shared/user-file"), O_RDONLY, false, at("shared/user-file") + " belongs to nobody"},
      {at("file"), O_RDONLY | O_DIRECTORY, false, at("file") + ": Not a directory"},
      {at("ok/.."), O_RDONLY | O_DIRECTORY, false, "names no entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TrustedOpen opened = open_in_trusted_directory(c.path, c.flags);
    EXPECT_EQ(static_cast<bool>(opened), c.opened) << opened.refusal;
    // On success the path as walked, with links resolved, is compared with the descriptor, so
    // "link-ok/inner" must open the inode of ok/inner.
    if (c.opened)
      EXPECT_TRUE(same_inode(opened.fd.get(), opened.path));
    else
      EXPECT_NE(opened.refusal.find(c.refusal), std::string::npos) << opened.refusal;
  }
}

TEST_F(TrustedPath, BackslashesSeparateComponentsAndRelativePathsStartAtTheWorkingDirectory) {
  std::string windows_style = at("ok");
  // One backslash is appended, so the path mixes both separators.
  windows_style += "\\inner";
  EXPECT_EQ(open_trusted_directory(windows_style).path, at("ok/inner"));

  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  // The working directory is changed only between these lines and is restored before the EXPECT
  // checks run.
  ASSERT_EQ(::chdir(base.c_str()), 0);
  TrustedOpen relative = open_trusted_directory("ok/inner");
  TrustedOpen refused = open_trusted_directory("mine/inner");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(relative.path, at("ok/inner"));
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace installer::port
