/*
 * Tests the beneath openers on a scratch layout holding links that stay inside and links that lead
 * out, comparing the kernel's openat2 way with the component walk, and tests open_directory_within
 * on paths inside, outside and missing. Every opened file is read back through read_through, so
 * each case compares contents rather than descriptors.
 */
#include "os/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// base/ holds file, sub/file, a link to file, a link out to ../outside/file
// and a link out to ../outside.
struct Layout {
  Layout() {
    fs::create_directories(work.file("base/sub"));
    fs::create_directories(work.file("outside"));
    // Each file holds its own relative name, so the bytes read show which file was actually
    // opened.
    for (const char* name : {"base/file", "base/sub/file", "outside/file"}) write_file(work.file(name), name);
    fs::create_symlink("file", work.file("base/link_in"));
    fs::create_symlink("../outside/file", work.file("base/link_out"));
    // The target is absolute, which must be refused just like the relative link out.
    fs::create_symlink(work.file("outside/file"), work.file("base/absolute_link_out"));
    fs::create_directory_symlink("../outside", work.file("base/dir_out"));
  }
  ScratchDir work;
};

// The contents behind a descriptor, or "(refused)".
std::string read_through(int fd) {
  if (fd < 0) return "(refused)";
  // Sixty-four bytes is more than any content written here.
  std::string bytes(64, '\0');
  const ssize_t got = ::read(fd, bytes.data(), bytes.size());
  ::close(fd);
  // A failed read (-1) or an empty file gives an empty string, never a negative resize.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

using Opener = std::function<int(int directory, const std::string& relative, int flags)>;

TEST(OpenBeneath, NothingLeadsOutOfTheDirectory) {
  struct Case {
    const char* relative;
    const char* beneath;  // what the kernel's way reads
    const char* walking;  // what the walk with O_NOFOLLOW reads
  };
  // The two ways differ only where resolution stays inside: link_in and sub/../file are allowed by
  // openat2, but the walk refuses every link and every "..".
  const Case cases[] = {
      {"file", "base/file", "base/file"},
      {"sub/file", "base/sub/file", "base/sub/file"},
      {"sub//file", "base/sub/file", "base/sub/file"},
      {"./file", "base/file", "base/file"},
      {"link_in", "base/file", "(refused)"},
      {"sub/../file", "base/file", "(refused)"},
      {"../outside/file", "(refused)", "(refused)"},
      {"link_out", "(refused)", "(refused)"},
      {"absolute_link_out", "(refused)", "(refused)"},
      {"dir_out/file", "(refused)", "(refused)"},
      {"/etc/hostname", "(refused)", "(refused)"},
  };
  const std::pair<const char*, Opener> openers[] = {
      {"beneath", [](int d, const std::string& r, int f) { return os::open_beneath(d, r, f); }},
      {"walking", [](int d, const std::string& r, int f) { return os::open_walking_beneath(d, r, f); }},
  };
  Layout layout;
  const int base = os::open_directory(layout.work.file("base"));
  ASSERT_GE(base, 0);
  for (const Case& c : cases) {
    for (const auto& [name, open] : openers) {
      SCOPED_TRACE(std::string(c.relative) + ", " + name);
      // The expectation is chosen by the opener's name, so one table serves both ways.
      EXPECT_EQ(read_through(open(base, c.relative, O_RDONLY)), std::string(name) == "beneath" ? c.beneath : c.walking);
    }
  }
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    // A distinct name for each opener keeps O_EXCL on the second from failing on the first one's
    // file.
    const std::string created = std::string("new-") + name;
    const int fd = open(base, created, O_WRONLY | O_CREAT | O_EXCL);
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(fs::exists(layout.work.file("base/" + created)));
    // The empty path must give the base directory itself, which is checked by comparing inode
    // numbers with a stat of its name.
    const int itself = open(base, "", O_RDONLY | O_DIRECTORY);
    struct stat opened {
    }, named{};
    EXPECT_EQ(::fstat(itself, &opened), 0);
    EXPECT_EQ(::stat(layout.work.file("base").c_str(), &named), 0);
    EXPECT_EQ(opened.st_ino, named.st_ino) << "an empty path is the directory itself";
    if (itself >= 0) ::close(itself);
  }
  ::close(base);
}

TEST(OpenDirectoryWithin, OnlyBelowTheRootAlongTheWayChecked) {
  Layout layout;
  // sub_link is a directory link that stays inside the root, so it is accepted after resolution.
  fs::create_directory_symlink("sub", layout.work.file("base/sub_link"));
  const std::string root = layout.work.file("base");
  struct Case {
    std::string path;
    const char* file;  // what "file" in the opened directory reads
  };
  // root plus "/" and sub/.. resolve to the root itself; dir_out and /.. resolve outside and get
  // EACCES; missing fails in canonical_path; base2 shares the prefix "base" and must not pass the
  // slash check in below.
  const Case cases[] = {
      {root, "base/file"},
      {root + "/", "base/file"},
      {root + "/sub", "base/sub/file"},
      {root + "/sub_link", "base/sub/file"},
      {root + "/sub/..", "base/file"},
      {root + "/dir_out", "(refused)"},
      {root + "/..", "(refused)"},
      {layout.work.file("outside"), "(refused)"},
      {root + "/missing", "(refused)"},
      {layout.work.file("base2"), "(refused)"},
  };
  // base2 gets a readable file, so it would show up as "base2/file" if it were wrongly let in.
  fs::create_directories(layout.work.file("base2"));
  write_file(layout.work.file("base2/file"), "base2/file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int directory = os::open_directory_within(root, c.path);
    // Reading "file" inside the opened directory tells which directory it is.
    EXPECT_EQ(directory < 0 ? "(refused)" : read_through(os::open_beneath(directory, "file", O_RDONLY)), c.file);
    if (directory >= 0) ::close(directory);
  }
}

}  // namespace
