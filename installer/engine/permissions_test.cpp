/*
 * Tests set_permissions against scripted setup.so entry points. A global Script, pointed at each
 * case in turn, tells the fakes what to answer and records each call as text, so each case
 * compares both the result and the exact sequence of calls. A second test, run only as root with a
 * www-data account, checks the owner and mode left on real directories.
 */
#include "installer/engine/permissions.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace installer::engine {
namespace {

// setup.so's entry points as a script: what each answers and what was asked.
struct Script {
  int fat = 0;
  std::vector<int> grants;
  std::vector<std::string> calls;
};
// Set by each test before set_permissions runs and reset to null after; the fakes dereference it.
Script* script = nullptr;

int fake_fat_check(const char* path) {
  script->calls.push_back(std::string("FATCheck ") + path);
  return script->fat;
}
int fake_valid_user(const char*) { return 1; }
int fake_add_security(const char* directory, const char* user, unsigned int mask) {
  script->calls.push_back(std::string("AddSecurity ") + directory + " " + user + " " + std::to_string(mask));
  // Each AddSecurity takes the next scripted answer and removes it, so grants {1, 0} means the
  // first call succeeds and the second is refused.
  int answer = script->grants.front();
  script->grants.erase(script->grants.begin());
  return answer;
}

TEST(SetPermissions, AsksAboutTheDatabasesAndStopsAtTheFirstRefusal) {
  const std::string fat = "FATCheck /srv/tw/sample/db";
  // 3758096384 is 0xE0000000, kGenericReadWriteExecute, as std::to_string prints it.
  const std::string first = "AddSecurity /srv/tw/sample/db www-data 3758096384";
  const std::string second = "AddSecurity /srv/tw/dbfsample/db www-data 3758096384";
  struct Case {
    const char* name;
    Script script;
    bool granted;
    std::vector<std::string> calls;
  } cases[] = {
      {"volume without rights", {1, {}, {}}, true, {fat}},
      {"both granted", {0, {1, 1}, {}}, true, {fat, first, second}},
      {"first refused", {0, {0, 1}, {}}, false, {fat, first}},
      {"second refused", {0, {1, 0}, {}}, false, {fat, first, second}},
  };
  const port::SetupEntryPoints setup{fake_fat_check, fake_valid_user, fake_add_security};
  for (Case& c : cases) {
    script = &c.script;
    EXPECT_EQ(set_permissions(setup, "/srv/tw", "www-data"), c.granted) << c.name;
    EXPECT_EQ(c.script.calls, c.calls) << c.name;
  }
  script = nullptr;
}

// A volume that keeps owners but no access control lists: the databases
// become the web user's alone.
TEST(SetPermissions, WithoutAccessControlListsTheDatabasesAreTheWebUsersAlone) {
  const passwd* web_user = getpwnam("www-data");
  if (geteuid() != 0 || web_user == nullptr) GTEST_SKIP() << "needs root and the account www-data";
  ScratchDir install;
  for (const char* shop : {"sample", "dbfsample"}) std::filesystem::create_directories(install.file(shop) + "/db");
  // fat = 1 takes the path without access control lists, so the directories are chowned for real
  // and no AddSecurity answer is needed.
  Script no_acls{1, {}, {}};
  script = &no_acls;
  const port::SetupEntryPoints setup{fake_fat_check, fake_valid_user, fake_add_security};
  EXPECT_TRUE(set_permissions(setup, install.path(), "www-data"));
  script = nullptr;
  for (const char* shop : {"sample", "dbfsample"}) {
    struct stat db {};
    ASSERT_EQ(stat((install.file(shop) + "/db").c_str(), &db), 0);
    EXPECT_EQ(db.st_uid, web_user->pw_uid) << shop;
    EXPECT_EQ(db.st_mode & 07777, 0700u) << shop;
  }
}

}  // namespace
}  // namespace installer::engine
