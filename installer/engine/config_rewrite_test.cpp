/*
 * Runs rewrite_config on real files in scratch install directories and checks the text it writes,
 * the result code, that no temporary file stays, and that owner, mode and ACL survive; further
 * cases redirect the configuration directory through a link in a directory another account owns,
 * remove the file, or run the rewrite as the web server user.
 */
#include "installer/engine/config_rewrite.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/child_run.h"
#include "tests/support/file_tree.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::engine {
namespace {

using namespace std::string_literals;

// An install directory with one sample shop's configuration.
struct InstallDir {
  ScratchDir scratch;
  // Members initialize in declaration order, so scratch exists before its path builds config_dir
  // and config.
  std::string config_dir = scratch.file("sample/config");
  std::string config = config_dir + "/shop.conf";

  explicit InstallDir(const std::string& text) {
    std::filesystem::create_directories(config_dir);
    write_file(config, text);
  }
};

TEST(RewriteConfig, ReplacesTheTwoKeysAndCopiesEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // with "@" for the install directory
    RewriteResult result;
  } cases[] = {
      {"both keys, any old values", "CGISCRIPT = /scripts/shop.exe\nDATABASE = db\n",
       "CGISCRIPT = /cgi-bin/shop\r\nDATABASE = @/sample/db\r\n", kConfigRewritten},
      {"other settings kept in order", "# the shop\nTITLE = Sample  shop \nCGISCRIPT=x\n\nCURRENCY = EUR\n",
       "# the shop\r\nTITLE = Sample  shop \r\nCGISCRIPT = /cgi-bin/shop\r\n\r\nCURRENCY = EUR\r\n", kConfigRewritten},
      {"lower-case key and leading blanks copied", "cgiscript = a\n  CGISCRIPT = b\n\tDATABASE = c\nDATABASE\n",
       "cgiscript = a\r\n  CGISCRIPT = b\r\n\tDATABASE = c\r\nDATABASE = @/sample/db\r\n", kConfigRewritten},
      {"key as a prefix of a longer name", "CGISCRIPTS = 2\nDATABASEDIR = /x\n",
       "CGISCRIPT = /cgi-bin/shop\r\nDATABASE = @/sample/db\r\n", kConfigRewritten},
      {"CR LF lines and a last line without an end", "A = 1\r\nDATABASE = old\r\nB = 2",
       "A = 1\r\nDATABASE = @/sample/db\r\nB = 2\r\n", kConfigRewritten},
      {"neither key: rewritten all the same", "TITLE = x\ncgiscript = y\n", "TITLE = x\r\ncgiscript = y\r\n",
       kConfigWithoutKeys},
      {"empty file", "", "", kConfigWithoutKeys},
      {"a long line and a NUL byte", std::string(5000, 'x') + "\nK = a\0b\n"s,
       std::string(5000, 'x') + "\r\nK = a\0b\r\n"s, kConfigWithoutKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallDir install(c.before);
    std::string expected = c.after;
    // Each @ is replaced by the scratch path, so expected holds the real database directory.
    for (std::string::size_type at; (at = expected.find('@')) != std::string::npos;)
      expected.replace(at, 1, install.scratch.path());

    // The URL /cgi-bin/ plus the program name gives CGISCRIPT = /cgi-bin/shop.
    EXPECT_EQ(rewrite_config(install.scratch.path(), kSampleShop, "/cgi-bin/"), c.result);
    EXPECT_EQ(read_file(install.config), expected);
    // Only shop.conf is left, so no temporary file of the replacement remains.
    EXPECT_EQ(sorted_entries(install.config_dir), std::vector<std::string>{"shop.conf"});
  }
}

TEST(RewriteConfig, EachSampleShopGetsItsOwnDatabase) {
  ScratchDir scratch;
  for (const char* shop : {kSampleShop, kSecondSampleShop}) {
    std::filesystem::create_directories(scratch.file(std::string(shop) + "/config"));
    write_file(sample_config_path(scratch.path(), shop), "DATABASE = db\nCGISCRIPT = /cgi-bin/shop\n");
  }
  // The install directory ends in a slash here, yet the expected database path has a single one.
  EXPECT_EQ(rewrite_config(scratch.path() + "/", kSecondSampleShop, "/scripts/"), kConfigRewritten);
  EXPECT_EQ(read_file(scratch.file("dbfsample/config/shop.conf")),
            "DATABASE = " + scratch.path() + "/dbfsample/db\r\nCGISCRIPT = /scripts/shop\r\n");
  // The other shop's file is untouched, LF lines and all.
  EXPECT_EQ(read_file(scratch.file("sample/config/shop.conf")), "DATABASE = db\nCGISCRIPT = /cgi-bin/shop\n");
}

TEST(RewriteConfig, KeepsTheFilesPermissionsSoTheWebServerStillReadsIt) {
  InstallDir install("DATABASE = db\n");
  ASSERT_EQ(::chmod(install.config.c_str(), 0644), 0);
  // A 0644 file must stay 0644 after the new one replaces it.
  ASSERT_EQ(rewrite_config(install.scratch.path(), kSampleShop, "/cgi-bin/"), kConfigRewritten);
  struct stat status {};
  ASSERT_EQ(::stat(install.config.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// A second run over a shop the merchant has set up: the merchant's own
// settings and lines stay, in order, and the file keeps its owner, its mode
// and its access ACL; only the two keys change.
TEST(RewriteConfig, AnUpgradeKeepsWhatTheMerchantSetAndWhoMayReadIt) {
  InstallDir install(
      "# Sample shop\r\nSHOP_NAME = Anna's Tea Room\r\nMAIL_TO = anna@tea.example\r\n"
      "CGISCRIPT = /cgi-bin/shop\r\nDATABASE = /srv/old/sample/db\r\nMAIL_SERVER = mail.tea.example\r\n"
      "CURRENCY = GBP\r\n");
  struct passwd* web_user = ::getpwnam("www-data");
  ASSERT_NE(web_user, nullptr);
  // Root owner and the web group, mode 0640 and an extra named-user ACL entry must all carry over
  // to the replacement file; the chown to root needs the test to run as root.
  ASSERT_EQ(::chown(install.config.c_str(), 0, web_user->pw_gid), 0);
  ASSERT_EQ(::chmod(install.config.c_str(), 0640), 0);
  ProcessResult acl = run_process(
      {.argv = {"/usr/bin/env", "setfacl", "-m", "u:nobody:r--", install.config}, .env = inherited_environment()});
  ASSERT_EQ(acl.status, 0) << acl.err;
  // getfacl -c prints the entries without the header, so the text before and after can be compared
  // directly.
  std::string acl_before =
      run_process({.argv = {"/usr/bin/env", "getfacl", "-c", install.config}, .env = inherited_environment()}).out;

  ASSERT_EQ(rewrite_config(install.scratch.path(), kSampleShop, "/tw-cgi/"), kConfigRewritten);

  // Every other line stays in order, byte for byte; only the two keys change.
  EXPECT_EQ(read_file(install.config),
            "# Sample shop\r\nSHOP_NAME = Anna's Tea Room\r\nMAIL_TO = anna@tea.example\r\n"
            "CGISCRIPT = /tw-cgi/shop\r\nDATABASE = " +
                install.scratch.path() +
                "/sample/db\r\n"
                "MAIL_SERVER = mail.tea.example\r\nCURRENCY = GBP\r\n");
  struct stat status {};
  ASSERT_EQ(::stat(install.config.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_gid, web_user->pw_gid);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(
      run_process({.argv = {"/usr/bin/env", "getfacl", "-c", install.config}, .env = inherited_environment()}).out,
      acl_before);
}

// The configuration's directory swapped for a link by someone who could:
// the rewrite refuses instead of writing where the link leads.
TEST(RewriteConfig, AConfigurationAUserCouldRedirectIsNotUpdated) {
  struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  InstallDir install("DATABASE = db\n");
  ::chmod(install.scratch.path().c_str(), 0755);
  std::string elsewhere = install.scratch.file("elsewhere");
  std::filesystem::create_directories(elsewhere);
  write_file(elsewhere + "/shop.conf", "DATABASE = elsewhere\n");
  // Handing sample to nobody makes the configuration directory's parent changeable by an account
  // other than root.
  ASSERT_EQ(::chown(install.scratch.file("sample").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::filesystem::remove_all(install.config_dir);
  // The configuration directory becomes a link to elsewhere, which holds a shop.conf of its own.
  std::filesystem::create_directory_symlink(elsewhere, install.config_dir);

  // The walk refuses the path, so nothing is written where the link leads.
  EXPECT_EQ(rewrite_config(install.scratch.path(), kSampleShop, "/cgi-bin/"), kConfigNotUpdated);
  EXPECT_EQ(read_file(elsewhere + "/shop.conf"), "DATABASE = elsewhere\n");
  // No temporary file appears in elsewhere either.
  EXPECT_EQ(sorted_entries(elsewhere), std::vector<std::string>{"shop.conf"});
}

TEST(RewriteConfig, AFileThatCannotBeReadIsNotUpdated) {
  ScratchDir scratch;
  // No file at all: the rewrite reports that nothing was updated.
  EXPECT_EQ(rewrite_config(scratch.path(), kSampleShop, "/cgi-bin/"), kConfigNotUpdated);
  // A directory under the file's name: it cannot be read as a configuration, and nothing is left
  // beside it.
  std::filesystem::create_directories(scratch.file("sample/config/shop.conf"));  // a directory
  EXPECT_EQ(rewrite_config(scratch.path(), kSampleShop, "/cgi-bin/"), kConfigNotUpdated);
  EXPECT_EQ(sorted_entries(scratch.file("sample/config")), std::vector<std::string>{"shop.conf"});
}

// A directory that the installer may not write in: the old file stays whole.
TEST(RewriteConfig, AnUnwritableDirectoryLeavesTheOldFileWhole) {
  InstallDir install("CGISCRIPT = /old/shop\nDATABASE = db\n");
  ::chmod(install.scratch.path().c_str(), 0755);
  ::chmod(install.config.c_str(), 0666);  // the file itself is writable; its directory is not
  struct passwd* web_user = ::getpwnam("www-data");
  ASSERT_NE(web_user, nullptr);

  // The child drops to the web server's group and then its user (group first, while still root),
  // so the directory's 0755 mode denies it the temporary file.
  ProcessResult run = run_in_child([&] {
    // Status 99 marks a failed switch and cannot be mistaken for a result from 0 to 2.
    if (::setgid(web_user->pw_gid) != 0 || ::setuid(web_user->pw_uid) != 0) std::_Exit(99);
    std::_Exit(rewrite_config(install.scratch.path(), kSampleShop, "/cgi-bin/"));
  });

  // The rewrite result comes back as the child's exit status.
  EXPECT_EQ(run.status, kConfigNotUpdated);
  // The file itself was writable, yet its text is unchanged, since the rewrite never writes into
  // it in place.
  EXPECT_EQ(read_file(install.config), "CGISCRIPT = /old/shop\nDATABASE = db\n");
  EXPECT_EQ(sorted_entries(install.config_dir), std::vector<std::string>{"shop.conf"});
}

}  // namespace
}  // namespace installer::engine
