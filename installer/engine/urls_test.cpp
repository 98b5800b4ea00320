/*
 * Pins the URL rules case by case. For each typed URL it checks both the verdict and the text left
 * behind, collisions by URL or by directory in any letter case, and the separators normalize_url
 * adds.
 */
#include "installer/engine/urls.h"

#include <gtest/gtest.h>

namespace installer::engine {
namespace {

TEST(AliasUrl, OneLevelOfLettersDigitsMinusAndUnderscore) {
  struct Case {
    std::string typed;
    bool valid;
    std::string kept;  // the URL after the check
  } cases[] = {
      {"/shop2", true, "/shop2"},
      {"/shop2/", true, "/shop2"},
      {"/Tradewell_3-41", true, "/Tradewell_3-41"},
      {"shop2", false, "shop2"},
      {"/a/b", false, "/a/b"},
      {"/my shop", false, "/my shop"},
      {"//", false, "/"},
      {"/", false, ""},
      {"", false, ""},
      {"/shop2//", false, "/shop2/"},
      {"/caf\xe9", false, "/caf\xe9"},
      {"/shop.2", false, "/shop.2"},
      {"\\shop2", false, "\\shop2"},
  };
  // Each case copies its typed text into url, so kept is compared with what the validator made of
  // it.
  for (Case c : cases) {
    std::string url = c.typed;
    EXPECT_EQ(is_valid_alias_url(url), c.valid) << c.typed;
    EXPECT_EQ(url, c.kept) << c.typed;
  }
}

TEST(CgiUrl, StartsWithASlashOnceATrailingOneIsGone) {
  struct Case {
    std::string typed;
    bool valid;
    std::string kept;
  } cases[] = {
      {"/cgi-bin", true, "/cgi-bin"},
      {"/cgi-bin/", true, "/cgi-bin"},
      {"/scripts/shop", true, "/scripts/shop"},
      {"cgi-bin", false, "cgi-bin"},
      {"/", false, ""},
      {"//", true, "/"},
      {"", false, ""},
  };
  // "//" passes as "/": only one trailing slash is removed before the leading one is checked.
  for (Case c : cases) {
    std::string url = c.typed;
    EXPECT_EQ(is_valid_cgi_url(url), c.valid) << c.typed;
    EXPECT_EQ(url, c.kept) << c.typed;
  }
}

// Each case runs through alias_is_new and cgi_is_new with roots read, which must agree.
TEST(NewRoots, CollideWithExistingOnesWhateverTheLetterCase) {
  const std::vector<ServerRoot> roots = {
      {"/", "/var/www/html"}, {"/Shop", "/srv/Shop"}, {"/cgi-bin", "/usr/lib/cgi-bin"}};
  struct Case {
    std::string url;
    std::string path;
    bool is_new;
  } cases[] = {
      {"/tradewell", "/srv/tradewell", true}, {"/shop", "/srv/other", false},  {"/SHOP", "/srv/other", false},
      {"/other", "/SRV/shop", false},         {"/CGI-BIN", "/srv/cgi", false}, {"/shop2", "/srv/Shop2", true},
      {"/tradewell", "/var/www/html/", true},  // a differently spelled directory is not recognised
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alias_is_new(roots, c.url, c.path), c.is_new) << c.url << " " << c.path;
    EXPECT_EQ(cgi_is_new(true, roots, c.url, c.path), c.is_new) << c.url << " " << c.path;
  }
  // With no roots nothing collides, whatever the letter case.
  EXPECT_TRUE(alias_is_new({}, "/shop", "/srv/Shop"));
  // Roots that could not be read make every cgi-bin new.
  EXPECT_TRUE(cgi_is_new(false, roots, "/cgi-bin", "/usr/lib/cgi-bin"));
}

TEST(NormalizeUrl, OneSlashAtEachEnd) {
  struct Case {
    const char* url;
    const char* normal;
  } cases[] = {{"/cgi-bin", "/cgi-bin/"},
               {"cgi-bin", "/cgi-bin/"},
               {"/cgi-bin/", "/cgi-bin/"},
               {"\\scripts\\", "\\scripts\\"},
               {"/", "/"},
               {"", "//"}};
  // "\\scripts\\" comes back unchanged because a backslash counts as a separator at either end.
  for (const Case& c : cases) EXPECT_EQ(normalize_url(c.url), c.normal) << c.url;
}

}  // namespace
}  // namespace installer::engine
