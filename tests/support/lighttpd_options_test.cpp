/*
 * Checks LighttpdOptions two ways. First, byte for byte against the configuration file the demo
 * script writes for the same server. Second, against lighttpd itself, which must accept a
 * configuration that uses every option and print each value back.
 */
#include "tests/support/lighttpd_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace {

// scripts/cgi-server.sh, the server of the demo and of the benchmarks,
// writes what LighttpdOptions writes for the same server: a change to how
// the tests configure lighttpd shows here until the script follows it.
TEST(LighttpdOptions, TheDemoScriptWritesWhatTheBuilderWrites) {
  ScratchDir dir;
  const std::string root = dir.file("site");
  // The script takes the site root, a port and a program, which it links into cgi-bin as the check
  // for cgi-bin/true below shows.
  ProcessResult script =
      run_process({.argv = {"/bin/sh", TRADEWELL_SOURCE_DIR "/scripts/cgi-server.sh", root, "8123", "/bin/true"},
                   .env = inherited_environment()});
  ASSERT_EQ(script.status, 0) << script.err;
  // The script prints the path of the file it wrote and nothing else.
  EXPECT_EQ(script.out, root + "/lighttpd.conf\n");
  EXPECT_TRUE(file_exists(root + "/cgi-bin/true"));

  // These values mirror what the script writes for port 8123; a change on either side breaks the
  // byte comparison below.
  LighttpdOptions config;
  config.port = 8123;
  config.document_root = root + "/htdocs";
  config.error_log = root + "/lighttpd-error.log";
  config.modules = {"mod_access", "mod_alias", "mod_cgi", "mod_setenv"};
  config.aliases = {{"/cgi-bin/", root + "/cgi-bin/"}};
  config.cgi_bins = {"/cgi-bin/"};
  // Matches a path segment named exactly db: /db/x and /a/db match, /dbx does not.
  config.denied_urls = "(^|/)db(/|$)";
  config.index_files = {"index.html"};
  config.media_types = {{".html", "text/html; charset=utf-8"},
                        {".js", "text/javascript"},
                        {".css", "text/css"},
                        {".json", "application/json"},
                        {".conf", "text/plain"},
                        {".txt", "text/plain"},
                        {".png", "image/png"},
                        {".svg", "image/svg+xml"}};
  config.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  EXPECT_EQ(read_file(root + "/lighttpd.conf"), config.text());
}

// What the options mean to lighttpd itself: it accepts the whole
// configuration (-tt loads the modules too) and reads each option back
// where it belongs (-p prints the configuration as parsed).
TEST(LighttpdOptions, LighttpdReadsEveryOption) {
  ScratchDir dir;
  LighttpdOptions config;
  config.port = 8124;
  config.document_root = dir.path();
  config.error_log = dir.file("error.log");
  config.modules = {"mod_access", "mod_alias", "mod_cgi", "mod_setenv"};
  // user is set here, unlike in the first test, so the username and groupname lines get checked.
  config.user = "www-data";
  config.aliases = {{"/cgi-bin/", dir.path() + "/cgi/"}, {"/static/", dir.path() + "/static/"}};
  // Two prefixes check that each cgi-bin gets its own conditional block.
  config.cgi_bins = {"/cgi-bin/", "/run/"};
  config.denied_urls = "(^|/)db(/|$)";
  config.index_files = {"start.html"};
  config.media_types = {{".html", "text/html"}};
  config.environment = {{"NAME", "value"}};
  config.extra = "server.tag = \"tag-of-the-test\"\n";
  // A glob include; the enabled directory and one file in it are made just below, before lighttpd
  // reads the configuration.
  config.include = dir.file("enabled/*.conf");
  write_file(dir.file("lighttpd.conf"), config.text());
  std::filesystem::create_directory(dir.file("enabled"));
  write_file(dir.file("enabled/one.conf"), "server.name = \"included\"\n");

  // substr(5) drops "exec " and leaves the quoted binary with -D and -f, so -tt or -p can be
  // appended.
  const std::string lighttpd = lighttpd_command(dir.file("lighttpd.conf")).substr(5);  // without "exec"
  ProcessResult check = run_process({.argv = {"/bin/sh", "-c", lighttpd + " -tt"}, .env = inherited_environment()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  ProcessResult parsed = run_process({.argv = {"/bin/sh", "-c", lighttpd + " -p"}, .env = inherited_environment()});
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  std::string printed;  // with runs of blanks as one: -p aligns the values
  // E.g. "server.port   = 8124" becomes "server.port = 8124", the form the expected fragments use.
  for (char c : parsed.out)
    if (c != ' ' || printed.empty() || printed.back() != ' ') printed += c;
  // Each entry only has to appear somewhere in the printed configuration; the included file's
  // server.name shows that the include was followed.
  const std::vector<std::string> read_back = {"server.port = 8124",
                                              "server.bind = \"127.0.0.1\"",
                                              "server.username = \"www-data\"",
                                              "server.groupname = \"www-data\"",
                                              "server.max-worker = 0",
                                              "\"/static/\" => \"" + dir.path() + "/static/\"",
                                              "$HTTP[\"url\"] =^ \"/run/\"",
                                              "url.access-deny",
                                              "\"start.html\"",
                                              "\"NAME\" => \"value\"",
                                              "server.tag = \"tag-of-the-test\"",
                                              "server.name = \"included\""};
  for (const std::string& expected : read_back)
    EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << parsed.out;
}

}  // namespace
