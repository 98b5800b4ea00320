/*
 * Tests the rights step against fake entry points that log every call and answer from a per-case
 * script, so each case checks both the result and the exact sequence of calls.
 */
#include "installer/steps/permissions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace installer::steps {
namespace {

// setup.so's entry points as a script: what each answers and what was asked.
struct Script {
  int fat = 0;
  // AddSecurity answers, consumed front first, one per call.
  std::vector<int> grants;
  std::vector<std::string> calls;
};
// Plain function pointers cannot capture, so the fakes reach the current case's script through
// this pointer.
Script* script = nullptr;

int fake_fat_check(const char* path) {
  script->calls.push_back(std::string("FATCheck ") + path);
  return script->fat;
}
int fake_valid_user(const char*) { return 1; }
int fake_add_security(const char* directory, const char* user, unsigned int mask) {
  script->calls.push_back(std::string("AddSecurity ") + directory + " " + user + " " + std::to_string(mask));
  int answer = script->grants.front();
  script->grants.erase(script->grants.begin());
  return answer;
}

TEST(SetPermissions, AsksAboutTheDatabasesAndStopsAtTheFirstRefusal) {
  const std::string fat = "FATCheck /srv/tw/sample/db";
  // 3758096384 is the mask 0xE0000000 printed in decimal by std::to_string.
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
  const SetupEntryPoints setup{fake_fat_check, fake_valid_user, fake_add_security};
  for (Case& c : cases) {
    script = &c.script;
    // In "first refused" the spare grant stays unconsumed and no dbfsample call is logged.
    EXPECT_EQ(set_permissions(setup, "/srv/tw", "www-data"), c.granted) << c.name;
    EXPECT_EQ(c.script.calls, c.calls) << c.name;
  }
  // Reset so no fake is left pointing into the finished cases array.
  script = nullptr;
}

}  // namespace
}  // namespace installer::steps
