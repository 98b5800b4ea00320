// setup.so as the installer uses it: loaded by name with dlopen, its three
// entry points looked up, and its answers checked against the system itself
// (getfacl, and the web server's account really creating files).
#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "installer/setup/setup_api.h"
#include "installer/steps/permissions.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr unsigned kMask = SETUP_GENERIC_READ_WRITE_EXECUTE;
const std::string kWebUser = "www-data";

struct SetupLibrary {
  void* handle = nullptr;
  decltype(&FATCheck) fat_check = nullptr;
  decltype(&ValidUser) valid_user = nullptr;
  decltype(&AddSecurity) add_security = nullptr;

  SetupLibrary() {
    handle = dlopen(SETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    fat_check = reinterpret_cast<decltype(fat_check)>(dlsym(handle, "FATCheck"));
    valid_user = reinterpret_cast<decltype(valid_user)>(dlsym(handle, "ValidUser"));
    add_security = reinterpret_cast<decltype(add_security)>(dlsym(handle, "AddSecurity"));
  }
};

const SetupLibrary& library() {
  static SetupLibrary loaded;
  return loaded;
}

// Runs a system command, found on the PATH.
ProcessResult run(const std::vector<std::string>& argv) {
  ProcessSpec command;
  command.argv = {"/usr/bin/env"};
  command.argv.insert(command.argv.end(), argv.begin(), argv.end());
  command.env = inherited_environment();
  return run_process(command);
}

// What the web server's account can do, asked of the kernel by acting as it.
bool web_user_can(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"setpriv", "--reuid=" + kWebUser, "--regid=" + kWebUser, "--init-groups"};
  argv.insert(argv.end(), command.begin(), command.end());
  return run(argv).status == 0;
}

std::string getfacl(const std::string& path) { return run({"getfacl", "-p", "-c", path}).out; }

void setfacl(const std::string& path, const std::string& entries) {
  ASSERT_EQ(run({"setfacl", "-m", entries, path}).status, 0) << entries;
}

// A directory the web user can reach, owned by root with mode 0755.
std::string reachable_directory(const ScratchDir& scratch, const std::string& name) {
  ::chmod(scratch.path().c_str(), 0755);
  std::string directory = scratch.file(name);
  ::mkdir(directory.c_str(), 0755);
  return directory;
}

// A file system mounted for one test and unmounted however the test ends.
class Mount {
 public:
  Mount(const std::string& source, const std::string& target, const char* type, const char* options = nullptr) {
    ok_ = ::mount(source.c_str(), target.c_str(), type, 0, options) == 0;
    error_ = ok_ ? "" : std::strerror(errno);
    target_ = target;
  }
  ~Mount() {
    if (ok_) ::umount(target_.c_str());
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
  std::string target_;
};

TEST(SetupLibrary, LoadsByNameWithItsThreeEntryPoints) {
  ASSERT_NE(library().handle, nullptr) << dlerror();
  EXPECT_NE(library().fat_check, nullptr);
  EXPECT_NE(library().valid_user, nullptr);
  EXPECT_NE(library().add_security, nullptr);
  // Only the entry points leave the library.
  EXPECT_EQ(run({"sh", "-c", std::string("nm -D --defined-only ") + SETUP_LIBRARY +
                                 " | awk '$2 == \"T\" {print $3}' | sort | tr '\\n' ' '"})
                .out,
            "AddSecurity FATCheck ValidUser ");
}

TEST(SetupLibrary, ValidUserKnowsTheAccounts) {
  std::string too_long(256, 'a');
  struct Case {
    const char* name;
    int exists;
  } cases[] = {{"root", 1}, {"www-data", 1}, {"nobody", 1}, {"nobody-such", 0}, {"", 0}, {"WWW-DATA", 0},
               {too_long.c_str(), 0}, {nullptr, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(library().valid_user(c.name) != 0, c.exists != 0) << (c.name ? c.name : "(null)");
}

TEST(SetupLibrary, FATCheckSeesRightsOnAnOrdinaryVolume) {
  ScratchDir scratch;
  std::string long_path = scratch.path() + "/" + std::string(300, 'x');
  struct Case {
    std::string path;
    int no_rights;
  } cases[] = {{scratch.path(), 0}, {scratch.file("sample/db"), 0}, {"relative-name-that-is-missing", 0}, {long_path, 0}};
  for (const Case& c : cases) EXPECT_EQ(library().fat_check(c.path.c_str()), c.no_rights) << c.path;
  EXPECT_EQ(library().fat_check(nullptr), 0);
}

TEST(SetupLibrary, FATCheckSeesNoRightsWhereAccessControlListsAreRefused) {
  ScratchDir scratch;
  Mount ramfs("none", scratch.path(), "ramfs");
  if (!ramfs.ok()) GTEST_SKIP() << "mounting ramfs was refused: " << ramfs.error();
  std::string directory = scratch.file("db");
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  EXPECT_NE(library().fat_check(directory.c_str()), 0);
  EXPECT_NE(library().fat_check(scratch.file("db/not-yet").c_str()), 0);
  EXPECT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 0);
}

TEST(SetupLibrary, FATCheckSeesNoRightsOnAFatVolume) {
  ScratchDir scratch;
  std::string image = scratch.file("fat.img");
  std::string mount_point = scratch.file("mnt");
  ASSERT_EQ(::mkdir(mount_point.c_str(), 0755), 0);
  ASSERT_EQ(run({"truncate", "-s", "2M", image}).status, 0);
  ProcessResult made = run({"mkfs.vfat", image});
  ASSERT_EQ(made.status, 0) << "mkfs.vfat (dosfstools): " << made.err;
  ProcessResult mounted = run({"mount", "-o", "loop", image, mount_point});
  if (mounted.status != 0) GTEST_SKIP() << "mounting a vfat image was refused: " << mounted.err;
  EXPECT_NE(library().fat_check((mount_point + "/sample/db").c_str()), 0);
  EXPECT_EQ(run({"umount", mount_point}).status, 0);
}

TEST(SetupLibrary, AddSecurityLetsTheWebUserWorkInTheDirectory) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  ASSERT_FALSE(web_user_can({"touch", directory + "/before"})) << "the fixture must start without the right";

  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

  std::string acl = getfacl(directory);
  EXPECT_NE(acl.find("\nuser:www-data:rwx\n"), std::string::npos) << acl;
  EXPECT_NE(acl.find("\nmask::rwx\n"), std::string::npos) << acl;
  EXPECT_NE(acl.find("\ndefault:user:www-data:rwx\n"), std::string::npos) << acl;
  EXPECT_NE(acl.find("\ndefault:mask::rwx\n"), std::string::npos) << acl;
  EXPECT_NE(acl.find("\ndefault:other::r-x\n"), std::string::npos) << acl;
  EXPECT_TRUE(web_user_can({"touch", directory + "/user.dbf"}));

  // What is created inside inherits the right: a table made by the
  // installer's own account stays writable for the web server.
  std::string made_by_root = directory + "/items.dbf";
  ASSERT_EQ(run({"touch", made_by_root}).status, 0);
  EXPECT_TRUE(web_user_can({"sh", "-c", "echo x >> " + made_by_root}));
  std::string subdirectory = directory + "/archive";
  ASSERT_EQ(::mkdir(subdirectory.c_str(), 0775), 0);  // the mode's group bits bound the inherited mask
  EXPECT_TRUE(web_user_can({"touch", subdirectory + "/x"}));

  // A second grant changes nothing.
  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);
  EXPECT_EQ(getfacl(directory), acl);
}

TEST(SetupLibrary, AddSecurityKeepsTheOtherEntriesEffectiveRights) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  setfacl(directory, "g:nogroup:rwx,u:nobody:rw-,m::r-x,d:u::rwx,d:g::r-x,d:o::---,d:g:nogroup:rwx,d:m::r--");

  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

  std::string acl = getfacl(directory);
  for (const char* entry : {"\nuser:www-data:rwx\n", "\nuser:nobody:r--\n", "\ngroup:nogroup:r-x\n", "\ngroup::r-x\n",
                            "\nmask::rwx\n", "\nother::r-x\n", "\ndefault:user:www-data:rwx\n",
                            "\ndefault:group::r--\n", "\ndefault:group:nogroup:r--\n", "\ndefault:mask::rwx\n",
                            "\ndefault:other::---\n"})
    EXPECT_NE(acl.find(entry), std::string::npos) << entry << " in\n" << acl;
}

TEST(SetupLibrary, AddSecurityGivesAnOwnerItsOwnEntry) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  ASSERT_EQ(run({"chown", kWebUser, directory}).status, 0);
  ASSERT_EQ(::chmod(directory.c_str(), 0500), 0);

  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

  std::string acl = getfacl(directory);
  EXPECT_NE(acl.find("user::rwx\n"), std::string::npos) << acl;
  EXPECT_TRUE(web_user_can({"touch", directory + "/user.dbf"}));
}

TEST(SetupLibrary, AddSecurityRefusesWhatItCannotOrMayNotGrant) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  std::string file = scratch.file("plain");
  write_file(file, "x");
  std::string too_long_user(256, 'w');
  struct Case {
    const char* name;
    const char* path;
    const char* user;
    unsigned mask;
  } cases[] = {
      {"read only mask", directory.c_str(), "www-data", 0x80000000u},
      {"mask with another bit", directory.c_str(), "www-data", kMask | 1u},
      {"no mask", directory.c_str(), "www-data", 0},
      {"unknown account", directory.c_str(), "nobody-such", kMask},
      {"empty account", directory.c_str(), "", kMask},
      {"account name too long", directory.c_str(), too_long_user.c_str(), kMask},
      {"no account", directory.c_str(), nullptr, kMask},
      {"a file", file.c_str(), "www-data", kMask},
      {"missing directory", "/nonexistent-tradewell/db", "www-data", kMask},
      {"no directory", nullptr, "www-data", kMask},
  };
  std::string before = getfacl(directory);
  for (const Case& c : cases) EXPECT_EQ(library().add_security(c.path, c.user, c.mask), 0) << c.name;
  EXPECT_EQ(getfacl(directory), before);
  EXPECT_EQ(getfacl(file).find("www-data"), std::string::npos);
}

// Whether the web user can reach the directory through its parent decides the
// answer; the kernel, asked by acting as that user, is the judge.
TEST(SetupLibrary, AddSecurityGrantsOnlyWhereTheWebUserCanReach) {
  struct Case {
    const char* name;
    mode_t parent_mode;
    const char* parent_group;
    const char* parent_acl;  // setfacl -m entries, or empty
    bool reachable;
  } cases[] = {
      {"parent closed to others", 0700, "root", "", false},
      {"parent searchable by others", 0701, "root", "", true},
      {"parent searchable by the user's group", 0710, "www-data", "", true},
      {"the user's group denies what others allow", 0701, "www-data", "", false},
      {"named user entry allows search", 0700, "root", "u:www-data:--x", true},
      {"named user entry cut by the mask", 0700, "root", "u:www-data:--x,m::r--", false},
      {"named user entry denies what others allow", 0701, "root", "u:www-data:r--", false},
      {"named group entry allows search", 0700, "root", "g:www-data:--x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    std::string parent = scratch.file("parent");
    std::string directory = parent + "/db";
    ASSERT_EQ(::mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(run({"chgrp", c.parent_group, parent}).status, 0);
    ASSERT_EQ(::chmod(parent.c_str(), c.parent_mode), 0);
    if (*c.parent_acl) setfacl(parent, c.parent_acl);
    ASSERT_EQ(web_user_can({"test", "-d", directory}), c.reachable) << "the fixture is wrong";

    int answer = library().add_security(directory.c_str(), kWebUser.c_str(), kMask);

    EXPECT_EQ(answer, c.reachable ? 1 : 0);
    EXPECT_EQ(getfacl(directory).find("www-data") != std::string::npos, c.reachable) << getfacl(directory);
    EXPECT_EQ(web_user_can({"touch", directory + "/user.dbf"}), c.reachable);
  }
}

// The rights step of the installation, over the library as loaded.
TEST(SetupLibrary, TheRightsStepGrantsBothSampleDatabases) {
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  for (const char* shop : {"sample", "dbfsample"})
    ASSERT_TRUE(std::filesystem::create_directories(scratch.file(shop) + "/db"));
  const installer::steps::SetupEntryPoints setup{library().fat_check, library().valid_user, library().add_security};

  ASSERT_TRUE(installer::steps::set_permissions(setup, scratch.path(), kWebUser));

  for (const char* shop : {"sample", "dbfsample"})
    EXPECT_TRUE(web_user_can({"touch", scratch.file(shop) + "/db/user.dbf"})) << shop;
}

}  // namespace
