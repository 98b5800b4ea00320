/*
 * Tests FileReplacement and put_in_place in a scratch directory, passed to them as a
 * DirectoryHandle descriptor. Most checks read the target's bytes and mode and list the directory,
 * to show whether a hidden file is left after a commit, a drop or a failure. The cases cover a
 * restrictive umask, two replacements of one name at once, a name held by a link or by a file open
 * for reading, names that are not one entry of the directory, and renames the file system refuses.
 */
#include "os/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"

namespace {

// A descriptor of the scratch directory, closed with the object.
struct DirectoryHandle {
  // O_DIRECTORY makes the open fail on anything but a directory. begin copies fd and put_in_place
  // only uses it, so the handle alone closes it.
  explicit DirectoryHandle(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirectoryHandle() { ::close(fd); }
  int fd;
};

TEST(FileReplacement, CommitPutsTheNewBytesInPlaceWithExactlyTheModeGiven) {
  // A umask that would take every right of the group and others away must
  // not touch the mode asked for.
  const mode_t saved_mask = ::umask(077);
  struct Case {
    unsigned mode;
    bool target_exists;
  };
  for (const Case c : {Case{0600, true}, Case{0644, false}, Case{0755, true}, Case{04755, false}}) {
    ScratchDir scratch;
    const std::string target = scratch.file("shop.conf");
    // The old text is longer than the new, so a target rewritten in place rather than replaced
    // would still show old bytes after "new\n".
    if (c.target_exists) write_file(target, "old bytes, longer than the new ones\n");
    DirectoryHandle directory(scratch.path());
    std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(directory.fd, "shop.conf", c.mode);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->write("new\n"));
    EXPECT_TRUE(replacement->commit());
    EXPECT_EQ(replacement->descriptor(), -1);
    // After commit the descriptor is -1, so a late write is refused rather than reaching the
    // renamed file.
    EXPECT_FALSE(replacement->write("late"));
    EXPECT_EQ(read_file(target), "new\n");
    // begin's fchmod comes after the create, so the 077 umask cannot reach these bits, and 04755
    // keeps its setuid bit through the 07777 mask.
    EXPECT_EQ(permission_bits(target), c.mode) << std::oct << c.mode;
    // Only the target is listed: the hidden file became it through the rename.
    EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"shop.conf"});
  }
  ::umask(saved_mask);
}

TEST(FileReplacement, UntilCommitTheTargetIsUntouchedAndADroppedOneLeavesNothing) {
  ScratchDir scratch;
  const std::string target = scratch.file("shop.conf");
  write_file(target, "old\n");
  DirectoryHandle directory(scratch.path());
  {
    std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(directory.fd, "shop.conf", 0644);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->write("half of the new text"));
    EXPECT_EQ(read_file(target), "old\n");
    // While the replacement is open there are two entries: the target and the hidden file.
    EXPECT_EQ(sorted_entries(scratch.path()).size(), 2u);
  }
  // Leaving the block destroys the replacement without commit, which unlinks the hidden file and
  // leaves the old bytes.
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"shop.conf"});
}

TEST(FileReplacement, TwoAtOnceGetHiddenNamesOfTheirOwnInTheTargetsDirectory) {
  ScratchDir scratch;
  DirectoryHandle directory(scratch.path());
  // The longest name a file may have still leaves room for the hidden one.
  for (const std::string& name : {std::string("shop.conf"), std::string(255, 'n')}) {
    std::optional<os::FileReplacement> first = os::FileReplacement::begin(directory.fd, name, 0644);
    // Two replacements of one name at the same time must each get their own hidden file.
    std::optional<os::FileReplacement> second = os::FileReplacement::begin(directory.fd, name, 0644);
    ASSERT_TRUE(first && second) << name.size();
    EXPECT_NE(first->temporary_name(), second->temporary_name());
    const std::string kept = name.substr(0, 200);
    EXPECT_EQ(first->temporary_name().substr(0, kept.size() + 2), "." + kept + ".");
    // The 8 extra characters are the two dots and the six suffix characters: 17 for "shop.conf",
    // 208 for the 255-byte name.
    EXPECT_EQ(first->temporary_name().size(), kept.size() + 8);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.file(first->temporary_name())));
    EXPECT_TRUE(first->write("first"));
    EXPECT_TRUE(second->write("second"));
    EXPECT_TRUE(first->commit());
    EXPECT_TRUE(second->commit());
    // The later commit wins: its rename replaces the file that the first one had just put in
    // place.
    EXPECT_EQ(read_file(scratch.file(name)), "second");
    EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{name});
    // The target is removed so that the next name starts in an empty directory.
    std::filesystem::remove(scratch.file(name));
  }
}

TEST(FileReplacement, ReplacesALinkOfThatNameAndWhatReadsTheOldFileKeepsIt) {
  ScratchDir scratch;
  write_file(scratch.file("elsewhere"), "not to be touched");
  // Because "linked" points at "elsewhere", replacing it must swap the link itself and not write
  // through it.
  std::filesystem::create_symlink(scratch.file("elsewhere"), scratch.file("linked"));
  write_file(scratch.file("running"), "old program");
  // reader stays open while "running" is replaced. The rename gives the name a new file, and the
  // opened one stays readable.
  const int reader = ::open(scratch.file("running").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  DirectoryHandle directory(scratch.path());
  for (const char* name : {"linked", "running"}) {
    std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(directory.fd, name, 0644);
    ASSERT_TRUE(replacement && replacement->write("new") && replacement->commit()) << name;
    EXPECT_EQ(permission_bits(scratch.file(name)), 0644u) << name;
    EXPECT_EQ(read_file(scratch.file(name)), "new") << name;
  }
  EXPECT_EQ(read_file(scratch.file("elsewhere")), "not to be touched");
  char old[32] = {};
  // 11 is the length of "old program". The zeroed buffer turns the bytes read into a terminated
  // string.
  EXPECT_EQ(::read(reader, old, sizeof old), 11);
  EXPECT_STREQ(old, "old program");
  ::close(reader);
}

TEST(FileReplacement, RefusesNamesThatAreNoFileOfTheDirectoryAndARenameThatFails) {
  ScratchDir scratch;
  DirectoryHandle directory(scratch.path());
  // is_plain_name refuses each of these in begin before any file is made. A directory descriptor
  // of -1 fails when it is copied.
  for (const char* name : {"", ".", "..", "sub/file", "/etc/passwd"})
    EXPECT_FALSE(os::FileReplacement::begin(directory.fd, name, 0644)) << name;
  EXPECT_FALSE(os::FileReplacement::begin(-1, "shop.conf", 0644));

  // A directory that holds something cannot be renamed over: the new file
  // goes, what was there stays.
  std::filesystem::create_directory(scratch.file("busy"));
  write_file(scratch.file("busy/inside"), "kept");
  // begin succeeds, because the hidden file is made beside "busy". Only commit's rename meets the
  // non-empty directory.
  std::optional<os::FileReplacement> replacement = os::FileReplacement::begin(directory.fd, "busy", 0644);
  ASSERT_TRUE(replacement);
  EXPECT_FALSE(replacement->commit());
  // The failed commit already gave up the descriptor, so the second one returns false at once.
  EXPECT_FALSE(replacement->commit());
  // The hidden file was unlinked after the failed rename, so only "busy" is left.
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"busy"});
  EXPECT_EQ(read_file(scratch.file("busy/inside")), "kept");
}

TEST(PutInPlace, RenamesWhatAnotherLayerWroteOrRemovesItWhenThatFails) {
  ScratchDir scratch;
  DirectoryHandle directory(scratch.path());
  write_file(scratch.file("items.dbf"), "old table");
  write_file(scratch.file("items.tmp"), "new table");
  EXPECT_TRUE(os::put_in_place(directory.fd, "items.tmp", "items.dbf"));
  EXPECT_EQ(read_file(scratch.file("items.dbf")), "new table");
  EXPECT_EQ(sorted_entries(scratch.path()), std::vector<std::string>{"items.dbf"});

  // By the directory's path in the program's notation ("\" separates).
  std::filesystem::create_directory(scratch.file("db"));
  write_file(scratch.file("db/user.tmp"), "users");
  // In the program's notation backslashes separate, a trailing one included. This form opens the
  // directory itself and then renames inside it.
  EXPECT_TRUE(os::put_in_place(scratch.path() + "\\db\\", "user.tmp", "user.dbf"));
  EXPECT_EQ(sorted_entries(scratch.file("db")), std::vector<std::string>{"user.dbf"});
  EXPECT_EQ(read_file(scratch.file("db/user.dbf")), "users");

  struct Failure {
    const char* why;
    std::string directory;
    const char* temporary;
    const char* target;
  };
  std::filesystem::create_directory(scratch.file("db/busy"));
  write_file(scratch.file("db/busy/inside"), "kept");
  write_file(scratch.file("db/order.tmp"), "orders");
  // link.tmp points at items.dbf. put_in_place will not open through it, so it removes only the
  // link, and items.dbf keeps "new table".
  std::filesystem::create_symlink(scratch.file("items.dbf"), scratch.file("db/link.tmp"));
  for (const Failure& f : {Failure{"no such temporary", scratch.file("db"), "none.tmp", "user.dbf"},
                           Failure{"a link is no new file", scratch.file("db"), "link.tmp", "user.dbf"},
                           Failure{"a directory holds the target's name", scratch.file("db"), "order.tmp", "busy"},
                           Failure{"no such directory", scratch.file("none"), "user.tmp", "user.dbf"}}) {
    EXPECT_FALSE(os::put_in_place(f.directory, f.temporary, f.target)) << f.why;
    // In every case the temporary name must be gone, whether it was removed after a failure or
    // never existed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.directory) / f.temporary)) << f.why;
  }
  // The failed attempts that named user.dbf as the target left it untouched.
  EXPECT_EQ(read_file(scratch.file("db/user.dbf")), "users");
  EXPECT_EQ(read_file(scratch.file("items.dbf")), "new table");
}

}  // namespace
