// setup.so as the installer uses it: loaded by name with dlopen, its three
// entry points looked up, and its answers checked against the system itself
// (getfacl, and the web server's account really creating files).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/engine/permissions.h"
#include "installer/setup/setup_api.h"
#include "tests/support/child_run.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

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

// What another local account can do, asked of the kernel by a child that
// becomes nobody, also in root's group and in the web user's group, so that a
// right left to a group shows too.
bool stranger_can(const std::function<bool()>& attempt) {
  ProcessResult tried = run_in_child([&] {
    const passwd* web = ::getpwnam(kWebUser.c_str());
    if (web == nullptr) std::_Exit(99);
    gid_t groups[] = {0, web->pw_gid};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) std::_Exit(99);
    if (::setgroups(2, groups) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) std::_Exit(99);
    std::_Exit(attempt() ? 0 : 1);
  });
  EXPECT_NE(tried.status, 99) << "could not become nobody";
  return tried.status == 0;
}

bool can_list(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing != nullptr) ::closedir(listing);
  return listing != nullptr;
}

bool can_open(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}
bool can_read(const std::string& file) { return can_open(file, O_RDONLY); }
bool can_write(const std::string& file) { return can_open(file, O_WRONLY); }
bool can_create(const std::string& file) { return can_open(file, O_WRONLY | O_CREAT | O_EXCL); }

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
  EXPECT_EQ(run({"sh", "-c",
                 std::string("nm -D --defined-only ") + SETUP_LIBRARY +
                     " | awk '$2 == \"T\" {print $3}' | sort | tr '\\n' ' '"})
                .out,
            "AddSecurity FATCheck ValidUser ");
}

TEST(SetupLibrary, ValidUserKnowsTheAccounts) {
  std::string too_long(256, 'a');
  struct Case {
    const char* name;
    int exists;
  } cases[] = {{"root", 1}, {"www-data", 1}, {"nobody", 1},         {"nobody-such", 0},
               {"", 0},     {"WWW-DATA", 0}, {too_long.c_str(), 0}, {nullptr, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(library().valid_user(c.name) != 0, c.exists != 0) << (c.name ? c.name : "(null)");
}

TEST(SetupLibrary, FATCheckSeesRightsOnAnOrdinaryVolume) {
  ScratchDir scratch;
  std::string long_path = scratch.path() + "/" + std::string(300, 'x');
  struct Case {
    std::string path;
    int no_rights;
  } cases[] = {
      {scratch.path(), 0}, {scratch.file("sample/db"), 0}, {"relative-name-that-is-missing", 0}, {long_path, 0}};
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

// What the database directory's ACLs become: the owner and the web user,
// nobody else, for the directory and for what is created in it.
const std::string kPrivateAcl =
    "user::rwx\nuser:www-data:rwx\ngroup::---\nmask::rwx\nother::---\n"
    "default:user::rwx\ndefault:user:www-data:rwx\ndefault:group::---\ndefault:mask::rwx\ndefault:other::---\n\n";

TEST(SetupLibrary, AddSecurityLetsTheWebUserWorkInTheDirectory) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  ASSERT_FALSE(web_user_can({"touch", directory + "/before"})) << "the fixture must start without the right";

  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

  std::string acl = getfacl(directory);
  EXPECT_EQ(acl, kPrivateAcl);
  ASSERT_TRUE(web_user_can({"touch", directory + "/user.dbf"}));
  // Made by the web user with the widest mode, under umask 022: its own, and
  // nobody else's.
  std::string table_acl = getfacl(directory + "/user.dbf");
  EXPECT_EQ(table_acl, "user::rw-\nuser:www-data:rwx\t#effective:rw-\ngroup::---\nmask::rw-\nother::---\n\n");
  struct stat table {};
  ASSERT_EQ(::stat((directory + "/user.dbf").c_str(), &table), 0);
  EXPECT_EQ(table.st_uid, ::getpwnam(kWebUser.c_str())->pw_uid);
  EXPECT_EQ(table.st_mode & 07777, 0660u);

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

// Whatever the directory allowed before (its mode, entries for other
// accounts, a default ACL it inherited from its parent), afterwards another
// local account can neither list it nor create in it, not even one in the
// directory's group and in the web user's group.
TEST(SetupLibrary, AddSecurityShutsEveryoneElseOut) {
  struct Case {
    const char* name;
    mode_t mode;
    const char* parent_default_acl;  // setfacl -m entries on the parent before db is made, or empty
    const char* acl;                 // setfacl -m entries on db, or empty
  } cases[] = {
      {"open to all", 0777, "", ""},
      {"the usual mode", 0755, "", ""},
      {"named entries for others", 0750, "", "g:nogroup:rwx,u:nobody:rw-,m::r-x,d:g:nogroup:rwx,d:o::rwx"},
      {"a default ACL inherited from the parent", 0755, "d:u::rwx,d:g::rwx,d:g:nogroup:rwx,d:o::rwx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    ::chmod(scratch.path().c_str(), 0755);
    if (*c.parent_default_acl) setfacl(scratch.path(), c.parent_default_acl);
    std::string directory = scratch.file("db");
    ASSERT_EQ(::mkdir(directory.c_str(), c.mode), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.mode), 0);
    if (*c.acl) setfacl(directory, c.acl);
    ASSERT_TRUE(stranger_can([&] { return can_list(directory); })) << "the fixture must start open";

    ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

    EXPECT_EQ(getfacl(directory), kPrivateAcl);
    EXPECT_FALSE(stranger_can([&] { return can_list(directory); }));
    EXPECT_FALSE(stranger_can([&] { return can_create(directory + "/planted"); }));
    EXPECT_TRUE(web_user_can({"touch", directory + "/user.dbf"}));
  }
}

// The files that came with the package (README, the catalogue) and tables
// an earlier run left: the web user reads them all and writes only where it
// wrote before; nobody else reads or writes any.
TEST(SetupLibrary, AddSecurityMakesTheFilesAlreadyThereThoseOfTheWebUser) {
  ScratchDir scratch;
  std::string directory = reachable_directory(scratch, "db");
  const passwd* web = ::getpwnam(kWebUser.c_str());
  ASSERT_NE(web, nullptr);
  struct Case {
    const char* name;
    mode_t mode;
    bool web_owns;
    bool web_reads;
    bool web_writes;
  } cases[] = {
      {"README", 0644, false, true, false},      {"items.dbf", 0664, false, true, false},
      {"private.txt", 0600, false, true, false}, {"world.dbf", 0666, false, true, true},
      {"user.dbf", 0644, true, true, true},      {"lockfile", 0666, true, true, true},
  };
  for (const Case& c : cases) {
    std::string file = directory + "/" + c.name;
    write_file(file, c.name);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (c.web_owns) {
      ASSERT_EQ(::chown(file.c_str(), web->pw_uid, web->pw_gid), 0);
    }
  }
  // A second name of a file elsewhere, and a link to one: neither is touched.
  std::string outside = scratch.file("outside");
  write_file(outside, "outside");
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  ASSERT_EQ(::link(outside.c_str(), (directory + "/hard").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (directory + "/soft").c_str()), 0);
  std::string outside_acl = getfacl(outside);

  ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = directory + "/" + c.name;
    EXPECT_EQ(web_user_can({"sh", "-c", "cat " + file + " > /dev/null"}), c.web_reads);
    EXPECT_EQ(web_user_can({"sh", "-c", ": >> " + file}), c.web_writes);
    EXPECT_EQ(read_file(file), c.name);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07, 0u);
    EXPECT_EQ(status.st_mode & 0700, c.mode & 0700) << "the owner keeps its rights";
    // Open the directory to a stranger again: the file alone keeps it out.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    EXPECT_FALSE(stranger_can([&] { return can_read(file) || can_write(file); }));
    ASSERT_EQ(library().add_security(directory.c_str(), kWebUser.c_str(), kMask), 1);
  }
  EXPECT_EQ(getfacl(outside), outside_acl);
  EXPECT_EQ(getfacl(directory + "/soft"), outside_acl);
}

// An installation directory that a local user owns lets that user swap
// sample/ for a link after the unpacking; root must then grant nothing, and
// nothing where the link leads. Nor is the database directory itself
// followed when it is a link, or taken when another user owns it.
TEST(SetupLibrary, AddSecurityRefusesAPathThatAUserCouldRedirect) {
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  struct Case {
    const char* name;
    bool install_dir_of_user;
    const char* swap;  // "sample", "db" (replaced by a link to elsewhere) or "" (none)
    bool db_of_user;
  } cases[] = {
      {"sample swapped in a user's directory", true, "sample", false},
      {"a user's directory, nothing swapped yet", true, "", false},
      {"db a link in root's directory", false, "db", false},
      {"db owned by a user", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    ::chmod(scratch.path().c_str(), 0755);
    std::string install = scratch.file("shop");
    std::string elsewhere = scratch.file("elsewhere");
    ASSERT_TRUE(std::filesystem::create_directories(install + "/sample/db"));
    ASSERT_TRUE(std::filesystem::create_directories(elsewhere + "/db"));
    if (c.install_dir_of_user) {
      ASSERT_EQ(::chown(install.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    if (c.db_of_user) {
      ASSERT_EQ(::chown((install + "/sample/db").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    if (std::string(c.swap) == "sample") {
      std::filesystem::remove_all(install + "/sample");
      std::filesystem::create_directory_symlink(elsewhere, install + "/sample");
    } else if (std::string(c.swap) == "db") {
      std::filesystem::remove_all(install + "/sample/db");
      std::filesystem::create_directory_symlink(elsewhere + "/db", install + "/sample/db");
    }
    std::string before = getfacl(elsewhere + "/db");

    EXPECT_EQ(library().add_security((install + "/sample/db").c_str(), kWebUser.c_str(), kMask), 0);

    EXPECT_EQ(getfacl(elsewhere + "/db"), before);
    EXPECT_EQ(getfacl(install + "/sample/db").find("www-data"), std::string::npos);
  }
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
  const installer::port::SetupEntryPoints setup{library().fat_check, library().valid_user, library().add_security};

  ASSERT_TRUE(installer::engine::set_permissions(setup, scratch.path(), kWebUser));

  for (const char* shop : {"sample", "dbfsample"})
    EXPECT_TRUE(web_user_can({"touch", scratch.file(shop) + "/db/user.dbf"})) << shop;
}

// An installation as the package leaves it, under an installation directory
// whose default ACL lets everybody read what is made in it, then the rights
// step, then the shop program creating its tables, logs and lock file as the
// web user under umask 0: no other local user can list either database
// directory or read or write any file in it.
TEST(SetupLibrary, NothingInAnInstalledShopsDatabasesIsOpenToAnotherLocalUser) {
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  std::string install = scratch.file("shop");
  ASSERT_EQ(::mkdir(install.c_str(), 0755), 0);
  setfacl(install, "d:u::rwx,d:g::r-x,d:g:nogroup:r-x,d:o::r-x");
  for (const char* shop : {"sample", "dbfsample"})
    ASSERT_TRUE(std::filesystem::create_directories(install + "/" + shop + "/db"));
  write_file(install + "/sample/db/README", "The shop's tables are made here.\n");
  write_file(install + "/dbfsample/db/items.dbf", "catalogue");
  std::string program = scratch.file("shop-program");
  std::filesystem::copy_file(shop_binary(), program);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const installer::port::SetupEntryPoints setup{library().fat_check, library().valid_user, library().add_security};

  ASSERT_TRUE(installer::engine::set_permissions(setup, install, kWebUser));
  const std::string db = install + "/sample/db";
  mode_t umask_before = ::umask(0);
  ProcessResult created =
      run_process({.argv = {"/usr/bin/setpriv", "--reuid=" + kWebUser, "--regid=" + kWebUser, "--init-groups", program},
                   .env = {{"REQUEST_METHOD", "POST"}, {"PATH", "/usr/bin:/bin"}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                   .input = request_body({"x", "y", db + "/", "NEWUSER", "bob", "pw", "email=bob@shop.example"}),
                   .cwd = scratch.path()});
  ::umask(umask_before);
  ASSERT_NE(created.out.find("Ok\r\n"), std::string::npos) << created.out << created.err;
  ASSERT_TRUE(file_exists(db + "/user.dbf"));
  EXPECT_TRUE(web_user_can({"sh", "-c", "cat " + install + "/dbfsample/db/items.dbf > /dev/null"}));

  for (const char* shop : {"sample", "dbfsample"}) {
    const std::string directory = install + "/" + shop + "/db";
    EXPECT_FALSE(stranger_can([&] { return can_list(directory); })) << directory;
    // Each file judged by itself: the directory opened to strangers for a moment.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) files.push_back(entry.path());
    EXPECT_GE(files.size(), 1u);
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    for (const std::string& file : files) {
      struct stat status {};
      ASSERT_EQ(::stat(file.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07, 0u) << file;
      EXPECT_FALSE(stranger_can([&] { return can_read(file) || can_write(file); })) << file;
    }
    ASSERT_EQ(::chmod(directory.c_str(), 0770), 0);
  }
}

}  // namespace
