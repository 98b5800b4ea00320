/*
 * Tests the journal on real trees. Each Site builds an installation with a config file, a database
 * file, a symbolic link, and a database directory that the web user may write through an ACL.
 * snapshot_tree compares whole trees before and after a run. The first two tests run every RunCase
 * through rollback and through commit. Tests that chown or mount need root and skip otherwise.
 */
#include "installer/engine/install_journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>

#include "installer/engine/program_copy.h"
#include "installer/port/file_replacement.h"
#include "tests/support/child_run.h"
#include "tests/support/file_tree.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::engine {
namespace {

namespace fs = std::filesystem;

// An installation directory and what lies in it before a run.
struct Site {
  // Declared before install, so the scratch directory exists when install's initializer calls
  // file().
  ScratchDir scratch;
  std::string install = scratch.file("shop");

  Site() {
    ::chmod(scratch.path().c_str(), 0755);
    fs::create_directories(install + "/sample/config");
    write_file(install + "/sample/config/shop.conf", "MAIL_TO = anna@tea.example\nDATABASE = db\n");
    ::chmod((install + "/sample/config/shop.conf").c_str(), 0640);
    fs::create_directories(install + "/dbfsample/db");
    write_file(install + "/dbfsample/db/items.dbf", "the merchant's catalogue");
    fs::create_symlink("v1", install + "/current");
    // The database directory as the rights step leaves it: shared with the web user.
    fs::create_directories(install + "/sample/db");
    write_file(install + "/sample/db/README", "The shop's tables are made here.\n");
    // The extra ACL entry makes the database directory writable by another account, which
    // note_path must accept for the directory an entry lies in.
    ProcessResult shared =
        run_process({.argv = {"/usr/bin/env", "setfacl", "-m", "u:www-data:rwx", install + "/sample/db"},
                     .env = inherited_environment()});
    EXPECT_EQ(shared.status, 0) << shared.err;
  }
  std::string at(const std::string& relative) const { return install + "/" + relative; }
};

// The file is replaced through a new inode, so rollback has to put the kept copy back under the
// name.
void replace_by_rename(const std::string& path, const std::string& bytes) {
  std::optional<port::FileReplacement> replacement = port::FileReplacement::begin(path);
  ASSERT_TRUE(replacement);
  std::fwrite(bytes.data(), 1, bytes.size(), replacement->stream());
  ASSERT_TRUE(replacement->commit());
}

// Writes over the file's own bytes and stops half way, as a run that dies
// in the middle of a write leaves it.
void write_half_in_place(const std::string& path) {
  // O_TRUNC followed by the ten bytes of "MAIL_TO = " leaves the same inode holding only a prefix
  // of the old text.
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "MAIL_TO = ", 10), 10);
  ::close(fd);
}

struct RunCase {
  const char* name;
  std::vector<std::string> announced;  // relative to the installation directory
  std::function<void(const Site&)> run;
};

// Covers each kind of note: a created file, a created directory tree, a kept file replaced or
// rewritten, a kept link, a repeated path, the shared directory, and paths never written. For
// paths never written, rollback must accept the missing entries as already gone.
std::vector<RunCase> run_cases() {
  return {
      {"a new file in an existing directory",
       {"sample/new.txt"},
       [](const Site& s) { write_file(s.at("sample/new.txt"), "new"); }},
      {"a tree of directories made by the run",
       {"tree/", "tree/db/", "tree/db/README", "tree/config/shop.conf"},
       [](const Site& s) {
         fs::create_directories(s.at("tree/db"));
         fs::create_directories(s.at("tree/config"));
         write_file(s.at("tree/db/README"), "readme");
         write_file(s.at("tree/config/shop.conf"), "DATABASE = db\n");
       }},
      {"a file replaced by a rename",
       {"sample/config/shop.conf"},
       [](const Site& s) { replace_by_rename(s.at("sample/config/shop.conf"), "DATABASE = /srv/shop\n"); }},
      {"a file half written in place",
       {"sample/config/shop.conf"},
       [](const Site& s) { write_half_in_place(s.at("sample/config/shop.conf")); }},
      {"a file removed", {"dbfsample/db/items.dbf"}, [](const Site& s) { fs::remove(s.at("dbfsample/db/items.dbf")); }},
      {"a link pointed elsewhere",
       {"current"},
       [](const Site& s) {
         fs::remove(s.at("current"));
         fs::create_symlink("v2", s.at("current"));
       }},
      {"announced twice, written in between",
       {"sample/config/shop.conf", "sample/config/shop.conf"},
       [](const Site& s) { write_file(s.at("sample/config/shop.conf"), "the run's"); }},
      {"in the database directory the web user shares",
       {"sample/db/README", "sample/db/user.dbf"},
       [](const Site& s) {
         write_file(s.at("sample/db/.README.new"), "changed");  // as the unpacking replaces a file
         fs::rename(s.at("sample/db/.README.new"), s.at("sample/db/README"));
         write_file(s.at("sample/db/user.dbf"), "a table");
       }},
      {"announced under missing directories, never written",
       {"missing/deeper/file", "missing/other/"},
       [](const Site&) {}},
  };
}

// Returns the first refusal, so a test can assert once that every path was announced.
std::optional<std::string> announce(InstallJournal& journal, const Site& site, const RunCase& c) {
  for (const std::string& path : c.announced)
    if (auto refused = journal.will_write(site.install, path)) return refused;
  return std::nullopt;
}

TEST(InstallJournal, RollbackPutsTheTreeBackAsItWas) {
  for (const RunCase& c : run_cases()) {
    SCOPED_TRACE(c.name);
    Site site;
    FileTree before = snapshot_tree(site.install);
    JournalStart start = InstallJournal::begin(site.install);
    ASSERT_TRUE(start.journal) << start.refusal;
    ASSERT_EQ(announce(*start.journal, site, c), std::nullopt);
    c.run(site);

    EXPECT_EQ(start.journal->rollback(), std::nullopt);

    EXPECT_EQ(snapshot_tree(site.install), before);
    // After rollback the journal is finished, so any later announcement is refused.
    EXPECT_EQ(start.journal->will_write(site.at("sample/late")), "the installation journal is closed");
  }
}

TEST(InstallJournal, CommitKeepsWhatTheRunWroteAndLeavesNoJournal) {
  for (const RunCase& c : run_cases()) {
    SCOPED_TRACE(c.name);
    Site site;
    JournalStart start = InstallJournal::begin(site.install);
    ASSERT_TRUE(start.journal) << start.refusal;
    ASSERT_TRUE(fs::is_directory(start.journal->directory()));
    ASSERT_EQ(announce(*start.journal, site, c), std::nullopt);
    c.run(site);
    FileTree written = snapshot_tree(site.install);
    // The journal's directory is dropped from the snapshot because commit removes it; afterwards
    // the tree must match exactly.
    std::erase_if(written, [](const auto& entry) { return entry.first.starts_with(kJournalDirectory); });

    EXPECT_EQ(start.journal->commit(), std::nullopt);

    EXPECT_EQ(snapshot_tree(site.install), written);
    EXPECT_EQ(start.journal->rollback(), std::nullopt) << "a committed journal has nothing to undo";
    EXPECT_EQ(snapshot_tree(site.install), written);
  }
}

TEST(InstallJournal, DroppedWithoutAWordItRollsBack) {
  Site site;
  FileTree before = snapshot_tree(site.install);
  {
    // The journal leaves scope without commit or rollback. The destructor must restore the config
    // file and remove both cgi/shop and the cgi directory it noted.
    JournalStart start = InstallJournal::begin(site.install);
    ASSERT_TRUE(start.journal) << start.refusal;
    ASSERT_EQ(start.journal->will_write(site.install, "sample/config/shop.conf"), std::nullopt);
    ASSERT_EQ(start.journal->will_write(site.install, "cgi/shop"), std::nullopt);
    write_file(site.at("sample/config/shop.conf"), "changed");
    fs::create_directories(site.at("cgi"));
    write_file(site.at("cgi/shop"), "program");
  }
  EXPECT_EQ(snapshot_tree(site.install), before);
}

// What someone else put into a directory the run made stays, and so does the
// directory; that is no failure of the rollback.
TEST(InstallJournal, ADirectoryHoldingWhatTheRunDidNotAnnounceStays) {
  Site site;
  JournalStart start = InstallJournal::begin(site.install);
  ASSERT_TRUE(start.journal) << start.refusal;
  // made is missing, so it is noted as a directory the run creates. Rollback removes the announced
  // file, but the directory stays because it still holds customer.dbf, and that is not reported as
  // a failure.
  ASSERT_EQ(start.journal->will_write(site.install, "made/announced"), std::nullopt);
  fs::create_directories(site.at("made"));
  write_file(site.at("made/announced"), "a");
  write_file(site.at("made/customer.dbf"), "a customer who signed up meanwhile");

  EXPECT_EQ(start.journal->rollback(), std::nullopt);

  EXPECT_FALSE(fs::exists(site.at("made/announced")));
  EXPECT_EQ(read_file(site.at("made/customer.dbf")), "a customer who signed up meanwhile");
  EXPECT_FALSE(fs::exists(site.at(kJournalDirectory)));
}

// A mounted volume of its own, unmounted however the test ends.
class Tmpfs {
 public:
  // MNT_DETACH unmounts lazily, even while something still uses the volume.
  explicit Tmpfs(const std::string& target) : target_(target) {
    mounted_ = ::mount("none", target.c_str(), "tmpfs", 0, "mode=0755") == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_ = false;
};

// -c omits the header and -p keeps absolute names, so the output of two calls can be compared as
// text.
std::string getfacl(const std::string& path) {
  return run_process({.argv = {"/usr/bin/env", "getfacl", "-c", "-p", path}, .env = inherited_environment()}).out;
}

// The program in the cgi-bin, replaced while the web server runs it, and a
// file of another owner with an ACL: both come back as they were, from a
// copy kept on the same volume or on another one.
TEST(InstallJournal, ReplacedFilesComeBackWithTheirOwnerModeAndAclFromAnyVolume) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounts a volume and gives files to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // In the second pass tmpfs covers cgi-bin, so the journal under the install directory is on
  // another volume and restore must take its EXDEV path.
  for (bool other_volume : {false, true}) {
    SCOPED_TRACE(other_volume ? "cgi-bin on another volume" : "cgi-bin on the same volume");
    Site site;
    const std::string cgi_bin = site.scratch.file("cgi-bin");
    fs::create_directories(cgi_bin);
    std::optional<Tmpfs> volume;
    if (other_volume) {
      volume.emplace(cgi_bin);
      if (!volume->mounted()) GTEST_SKIP() << "mounting tmpfs was refused";
    }
    const std::string program = installed_program(cgi_bin);
    fs::copy_file("/bin/sleep", program);
    ::chmod(program.c_str(), 0755);
    const std::string old_program = read_file(program);
    const std::string owned = cgi_bin + "/owned.conf";
    write_file(owned, "of nobody");
    ASSERT_EQ(::chown(owned.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
    ASSERT_EQ(run_process(
                  {.argv = {"/usr/bin/env", "setfacl", "-m", "u:www-data:r--", owned}, .env = inherited_environment()})
                  .status,
              0);
    const std::string owned_acl = getfacl(owned);
    fs::create_directories(site.at("cgi"));
    write_file(site.at("cgi/shop"), "#!/bin/sh\necho new\n");

    // The child runs the old program during the whole run, and it must still be running after
    // rollback.
    ChildProcess running([&] { return ::execl(program.c_str(), "sleep", "30", static_cast<char*>(nullptr)); });
    ASSERT_GT(running.pid(), 0);
    JournalStart start = InstallJournal::begin(site.install);
    ASSERT_TRUE(start.journal) << start.refusal;
    ASSERT_EQ(start.journal->will_write(program), std::nullopt);
    ASSERT_EQ(start.journal->will_write(owned), std::nullopt);
    EXPECT_EQ(copy_file_checked(site.at("cgi/shop"), program), kCopied);
    replace_by_rename(owned, "the run's");
    ::chown(owned.c_str(), 0, 0);

    EXPECT_EQ(start.journal->rollback(), std::nullopt);

    EXPECT_TRUE(running.running());
    EXPECT_TRUE(read_file(program) == old_program) << "the old program is back";
    EXPECT_EQ(permission_bits(program), 0755u);
    struct stat status {};
    ASSERT_EQ(::stat(owned.c_str(), &status), 0);
    EXPECT_EQ(read_file(owned), "of nobody");
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(getfacl(owned), owned_acl);
    // Nothing else may remain in cgi-bin, such as a hidden restore name.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(cgi_bin)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"owned.conf", "shop"}));
  }
}

// A run that ended without commit or rollback (killed, a power cut) left
// its journal; the next run's journal undoes it before it starts.
TEST(InstallJournal, ARunThatDiedIsUndoneWhenTheNextOneBegins) {
  Site site;
  FileTree before = snapshot_tree(site.install);
  // The first run happens in a child, whose end leaves its journal on the disk for the next begin.
  ProcessResult died = run_in_child([&] {
    JournalStart start = InstallJournal::begin(site.install);
    if (!start.journal) std::_Exit(2);
    for (const char* path : {"sample/config/shop.conf", "tree/db/README", "current"})
      if (start.journal->will_write(site.install, path)) std::_Exit(3);
    write_file(site.at("sample/config/shop.conf"), "half");
    fs::create_directories(site.at("tree/db"));
    write_file(site.at("tree/db/README"), "readme");
    fs::remove(site.at("current"));
    std::_Exit(0);  // no destructor runs, as when the process is killed
  });
  ASSERT_EQ(died.status, 0) << died.err;
  ASSERT_TRUE(fs::exists(site.at(kJournalDirectory)));

  // begin finds the left-over journal, replays its list and removes it before making its own.
  // Without the new journal, the tree must equal the tree from before the dead run.
  JournalStart next = InstallJournal::begin(site.install);
  ASSERT_TRUE(next.journal) << next.refusal;

  FileTree now = snapshot_tree(site.install);
  std::erase_if(now, [](const auto& entry) { return entry.first.starts_with(kJournalDirectory); });
  EXPECT_EQ(now, before);
  EXPECT_EQ(next.journal->commit(), std::nullopt);
  EXPECT_EQ(snapshot_tree(site.install), before);
}

TEST(InstallJournal, RefusesWhatItCannotNoteSafely) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  Site site;
  fs::create_directories(site.at("users/inside"));
  // A directory owned by nobody makes the trusted walk refuse both an existing path below it and a
  // missing one.
  ASSERT_EQ(::chown(site.at("users").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::mkfifo(site.at("pipe").c_str(), 0600), 0);
  fs::create_directories(site.at("world/sub"));
  ::chmod(site.at("world").c_str(), 0777);
  JournalStart start = InstallJournal::begin(site.install);
  ASSERT_TRUE(start.journal) << start.refusal;
  struct Case {
    std::string path;
    std::string refusal;  // a part of it
  } cases[] = {
      {site.at("users/inside/file"), site.at("users") + " belongs to nobody"},
      {site.at("users/new/file"), site.at("users") + " belongs to nobody"},
      {site.at("world/sub/file"), site.at("world") + " can be changed by every local user"},
      {site.at(std::string(kJournalDirectory) + "/list"), "lies in the installation journal"},
      {site.at("sample"), site.at("sample") + " is a directory, not a file"},
      {site.at("sample/config/shop.conf/"), site.at("sample/config/shop.conf") + " is not a directory"},
      {site.at("pipe"), site.at("pipe") + " is neither a file nor a directory"},
      {site.at("line\nfeed"), "a line feed"},
      {site.at("sample/.."), "names no entry"},
  };
  FileTree before = snapshot_tree(site.install);
  for (const Case& c : cases) {
    std::optional<std::string> refused = start.journal->will_write(c.path);
    ASSERT_TRUE(refused) << c.path;
    EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
  }
  EXPECT_EQ(snapshot_tree(site.install), before) << "a refusal notes nothing";

  // begin applies the same trusted walk to the place itself.
  EXPECT_NE(InstallJournal::begin(site.at("users/inside")).refusal.find("belongs to nobody"), std::string::npos);
  // A journal directory that someone else made is never taken for ours.
  Site other;
  fs::create_directories(other.at(kJournalDirectory));
  ::chmod(other.at(kJournalDirectory).c_str(), 0700);
  // Mode 0700 is not enough: open_own_directory also requires the effective user as owner, so this
  // directory is neither rolled back nor reused.
  ASSERT_EQ(::chown(other.at(kJournalDirectory).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  JournalStart refused = InstallJournal::begin(other.install);
  EXPECT_FALSE(refused.journal);
  EXPECT_NE(refused.refusal.find("is not the installer's own"), std::string::npos) << refused.refusal;
}

}  // namespace
}  // namespace installer::engine
