/*
 * Tests check_served_shops by changing one answer of an otherwise passing server per case. It also
 * tests below_alias with a root alias, a plain alias and an alias that ends in a slash.
 */
#include "installer/engine/served_checks.h"

#include <gtest/gtest.h>

#include <map>

namespace installer::engine {
namespace {

TEST(CheckServedShops, PassesOnlyWhenThePagesAnswerAndTheTablesAreRefused) {
  // These are the answers of a correctly guarded server: each page answers 200, and each folder
  // and table answers 403 or 404, both of which count as refusals.
  const std::map<std::string, int> good{{"/tw/sample/index.html", 200},  {"/tw/sample/db/", 403},
                                        {"/tw/sample/db/user.dbf", 403}, {"/tw/dbfsample/index.html", 200},
                                        {"/tw/dbfsample/db/", 404},      {"/tw/dbfsample/db/user.dbf", 403}};
  struct Case {
    const char* what;
    std::string changed_url;
    int code;
    std::string failure;  // what the answer names; empty: no failure
  } cases[] = {
      {"all as it should be", "", 0, ""},
      {"a table served", "/tw/dbfsample/db/user.dbf", 200, "/tw/dbfsample/db/user.dbf (the answer 200)"},
      {"the folder listed", "/tw/sample/db/", 200, "/tw/sample/db/ (the answer 200)"},
      {"a redirect is not a refusal", "/tw/sample/db/", 301, "/tw/sample/db/ (the answer 301)"},
      {"a server error is not a refusal", "/tw/sample/db/user.dbf", 500, "(the answer 500)"},
      {"the page not served", "/tw/sample/index.html", 404, "/tw/sample/index.html is not served (the answer 404)"},
      {"no answer at all", "/tw/dbfsample/index.html", 0, "(no answer)"},
  };
  for (const Case& c : cases) {
    std::map<std::string, int> answers = good;
    // An empty changed_url leaves the good answers as they are, so that case must pass, and its
    // code is not used.
    if (!c.changed_url.empty()) answers[c.changed_url] = c.code;
    GetStatus status = [&answers](const std::string& path) {
      auto found = answers.find(path);
      // Any path not in the map answers 0, like a server that never answered.
      return found == answers.end() ? 0 : found->second;
    };
    std::optional<std::string> failure = check_served_shops(status, "/tw", {"sample", "dbfsample"});
    if (c.failure.empty()) {
      EXPECT_EQ(failure, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(failure) << c.what;
      // The failure is matched by substring, so each case names only the part of the text it
      // checks.
      EXPECT_NE(failure->find(c.failure), std::string::npos) << c.what << ": " << *failure;
    }
  }
}

TEST(BelowAlias, TheRootAliasGivesNoDoubleSlash) {
  EXPECT_EQ(below_alias("/", "sample/index.html"), "/sample/index.html");
  EXPECT_EQ(below_alias("/tw", "sample/index.html"), "/tw/sample/index.html");
  EXPECT_EQ(below_alias("/tw/", "sample/db/"), "/tw/sample/db/");
}

}  // namespace
}  // namespace installer::engine
