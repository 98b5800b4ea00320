// What the web servers' tests check once new roots are written into a running
// server: the new alias serves the shop's pages and refuses every db/
// directory below it, however the path is spelled; the new cgi-bin runs the
// shop program (here a script that prints the pass marker); the alias still
// refuses db/ after the cgi-bin's reload. Fatal failures end the check;
// callers wrap it in ASSERT_NO_FATAL_FAILURE.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "installer/webserver/web_server.h"
#include "tests/support/http_client.h"
#include "tests/support/http_until.h"
#include "tests/support/scratch_dir.h"

namespace installer {

inline void expect_new_roots_served(WebServer& server, int port, const ScratchDir& dir, const std::string& cgi_url) {
  namespace fs = std::filesystem;
  std::string shop = dir.file("shop-files");
  fs::create_directories(shop + "/sample/db");
  fs::create_directories(shop + "/db");
  write_file(shop + "/index.html", "shop page\n");
  write_file(shop + "/db/user.dbf", "passwords\n");
  write_file(shop + "/sample/db/user.dbf", "passwords\n");
  write_file(shop + "/sample/dbase.html", "not a table directory\n");
  std::string cgi = dir.file("shop-cgi");
  fs::create_directory(cgi);
  write_file(cgi + "/shop", "#!/bin/sh\nprintf 'Content-Type: text/html\\r\\n\\r\\n<!-- TEST PASSED -->'\n");
  chmod((cgi + "/shop").c_str(), 0755);

  RootWrite alias = server.add_alias_root("/shop", shop);
  ASSERT_TRUE(alias.written) << alias.note;
  EXPECT_TRUE(alias.reloaded) << alias.note;
  EXPECT_EQ(http_get_until(port, "/shop/index.html", 200).body, "shop page\n");
  struct Case {
    const char* path;
    int status;
  } cases[] = {{"/shop/db/user.dbf", 403},
               {"/shop/sample/db/user.dbf", 403},
               {"/shop/%64b/user.dbf", 403},
               {"/shop/db/", 403},
               {"/shop/sample/dbase.html", 200}};
  for (const Case& c : cases) EXPECT_EQ(http_request(port, "GET", c.path).status, c.status) << c.path;

  RootWrite cgi_bin = server.add_cgi_root(cgi_url, cgi);
  ASSERT_TRUE(cgi_bin.written) << cgi_bin.note;
  EXPECT_TRUE(cgi_bin.reloaded) << cgi_bin.note;
  EXPECT_EQ(http_get_until(port, "/shopcgi/shop", 200).body, "<!-- TEST PASSED -->");
  EXPECT_EQ(http_request(port, "GET", "/shop/db/user.dbf").status, 403);
}

}  // namespace installer
