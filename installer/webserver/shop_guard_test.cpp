/*
 * Checks refuse_guard against one acceptable guard and a table of guards that must each be
 * refused. Checks reaches and program_file on a scratch tree with a document root, aliases inside
 * the shop and an alias through a symbolic link.
 */
#include "installer/webserver/shop_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

TEST(ShopGuard, WhatCannotBeWrittenSafelyIsRefused) {
  const ShopGuard good{"/srv/shop",
                       "/cgi-bin/shop",
                       {{"TRADEWELL_DATABASE_ROOT", "/srv/shop"}, {"TRADEWELL_MAIL_SERVERS", "127.0.0.1, [::1]:25"}}};
  // The mail value holds a comma, a blank, brackets and a colon. It passes because only control
  // characters, quotes, backslashes and "$" are refused in values.
  EXPECT_EQ(refuse_guard(good), std::nullopt);
  struct Case {
    const char* what;
    ShopGuard guard;
  } cases[] = {
      {"relative directory", {"srv/shop", "/cgi-bin/shop", {}}},
      {"quote in the directory", {"/srv/sh\"op", "/cgi-bin/shop", {}}},
      {"program URL without /", {"/srv/shop", "cgi-bin/shop", {}}},
      {"program URL with a blank", {"/srv/shop", "/cgi-bin/sh op", {}}},
      {"lower-case name", {"/srv/shop", "/cgi-bin/shop", {{"tradewell_root", "x"}}}},
      {"name starting with a digit", {"/srv/shop", "/cgi-bin/shop", {{"1ROOT", "x"}}}},
      {"empty name", {"/srv/shop", "/cgi-bin/shop", {{"", "x"}}}},
      {"quote in a value", {"/srv/shop", "/cgi-bin/shop", {{"ROOT", "a\"b"}}}},
      {"backslash in a value", {"/srv/shop", "/cgi-bin/shop", {{"ROOT", "a\\"}}}},
      {"variable in a value", {"/srv/shop", "/cgi-bin/shop", {{"ROOT", "${HOME}"}}}},
      {"line break in a value", {"/srv/shop", "/cgi-bin/shop", {{"ROOT", "a\nb"}}}},
  };
  for (const Case& c : cases) EXPECT_NE(refuse_guard(c.guard), std::nullopt) << c.what;
}

TEST(ShopGuard, EveryMappingThatServesTheTargetIsFoundAsItSpellsIt) {
  ScratchDir dir;
  std::string www = dir.file("www");
  std::string shop = www + "/shop";
  fs::create_directories(shop + "/sample/db");
  // The link resolves to the shop, so "/linked" reaches it only through the resolved comparison.
  fs::create_directory_symlink(shop, dir.file("link"));
  std::vector<UrlMapping> mappings{
      {"/", www + "/"},                  // the document root above the shop
      {"/shop/", shop},                  // an alias of the shop itself
      {"/tables", shop + "/sample/db"},  // an alias inside a db directory
      {"/sample", shop + "/sample"},     // an alias of a part of the shop
      {"/linked", dir.file("link")},     // an alias through a symbolic link
      {"/other", dir.file("other")},     // an alias elsewhere
  };
  // Trace: "/" maps www, and below(shop, www) gives "/shop", so the reach is "" + "/shop" with
  // directory www + "/shop", the same as the "/shop/" alias, so it appears once. "/tables" lies
  // inside the shop at "/sample/db", so inside_db is true. "/other" is neither above nor below.
  std::vector<Reach> expected{
      {"/shop", shop, false},  // through the document root and the alias alike: once
      {"/tables", shop + "/sample/db", true},
      {"/sample", shop + "/sample", false},
      {"/linked", dir.file("link"), false},
  };
  EXPECT_EQ(reaches(mappings, shop), expected);
  // The target's spellings are then the link and the shop, and the resolved comparison yields the
  // same reaches in the same order.
  EXPECT_EQ(reaches(mappings, dir.file("link")), expected) << "the target given through the link";

  EXPECT_EQ(program_file(mappings, "/shop/cgi/shop"), shop + "/cgi/shop");
  EXPECT_EQ(program_file(mappings, "/index.html"), www + "/index.html");
  // "/cgi-binary" starts with "/cgi-bin" but continues with "a", not "/", so no mapping reaches
  // it.
  EXPECT_EQ(program_file({{"/cgi-bin/", "/usr/lib/cgi-bin/"}}, "/cgi-binary"), std::nullopt);
}

}  // namespace
}  // namespace installer
