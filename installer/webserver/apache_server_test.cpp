/*
 * Tests ApacheServer against a real Apache configuration tree built in a scratch directory. The
 * tests cover reading alias roots, CGI roots and the server user through includes and conditional
 * sections, comparing version strings, and writing the product file in conf-available together
 * with its link in conf-enabled. ApacheTree builds the tree and the command that runs apache2 on
 * it. RunningApache starts that command, so a write can be checked with requests after the reload.
 * Tests that only read, or whose writes the configuration check refuses, need no running server.
 */
#include "installer/webserver/apache_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/support/apache_options.h"
#include "tests/support/http_until.h"
#include "tests/support/kept_server.h"
#include "tests/support/loopback_port.h"
#include "tests/support/new_roots_check.h"
#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// A Debian-style Apache tree in a scratch directory: envvars, an included
// conf.d file, conf-enabled taken in; a document root, a ScriptAlias, an
// alias with ExecCGI and a plain alias.
struct ApacheTree {
  // The scratch directory is also the ServerRoot. Members are initialised in declaration order, so
  // conf and port can use dir because it is built first.
  ScratchDir dir;
  std::string conf = dir.file("apache2.conf");
  // Each tree gets its own free loopback port, so its server cannot clash with another tree's
  // server.
  int port = free_loopback_port();
  // Set by write_apache_config in the constructor and handed to KeptServer by RunningApache.
  std::string command;  // runs the server in the foreground

  // With include_enabled false the options' includes are cleared, so the tree no longer takes
  // conf-enabled in. The last test relies on this to show that a write the server would not read
  // is not counted.
  explicit ApacheTree(bool include_enabled = true) {
    chmod(dir.path().c_str(), 0755);  // the children run as www-data
    for (const char* sub : {"conf-available", "conf-enabled", "conf.d", "htdocs", "cgi-bin", "scripts", "static"})
      fs::create_directory(dir.file(sub));
    write_file(dir.file("conf.d/static.conf"), "Alias /static \"" + dir.path() + "/static\"\n");
    ApacheOptions config;
    config.port = port;
    config.server_root = dir.path();
    config.document_root = dir.path() + "/htdocs";
    // Tests print this log when the server fails to come up.
    config.error_log = dir.path() + "/error.log";
    // A ScriptAlias over two lines, an alias inside a module section.
    config.extra = "ScriptAlias /cgi-bin/ \\\n    \"" + dir.path() +
                   "/cgi-bin/\"\n"
                   "<IfModule alias_module>\n    Alias /scripts " +
                   dir.path() +
                   "/scripts\n</IfModule>\n"
                   "<Directory " +
                   dir.path() +
                   "/scripts>\n    Options +ExecCGI\n</Directory>\n"
                   "Include conf.d/*.conf\n";
    if (!include_enabled) config.include.clear();
    // Writes the configuration to conf and keeps the returned command line for RunningApache.
    command = write_apache_config(config, conf);
  }
  ApacheServer server() const { return ApacheServer({conf, dir.path()}); }
  std::string product_file() const { return dir.file("conf-available/tradewell.conf"); }
  // The link must be relative, as "../conf-available/tradewell.conf", which the reload test
  // checks.
  std::string product_link() const { return dir.file("conf-enabled/tradewell.conf"); }
};

// apache2 in the foreground on the tree's configuration, stopped with the test.
class RunningApache : public KeptServer {
 public:
  // Tests assert up() before relying on this server, and show error.log when it is false.
  explicit RunningApache(const ApacheTree& tree) : KeptServer(tree.command, tree.port) {}
};

// Flattens a reading to "url usable" or "url cgi", keeping the reading's order, so a whole list
// can be compared in one EXPECT_EQ.
std::vector<std::string> urls(const RootReading& reading) {
  std::vector<std::string> found;
  for (const Root& root : reading.roots) found.push_back(root.url + (root.usable ? " usable" : " cgi"));
  return found;
}

TEST(ApacheServer, RootsAndUserComeFromTheConfigurationAndItsIncludes) {
  ApacheTree tree;
  ApacheServer server = tree.server();
  RootReading aliases = server.read_alias_roots();
  ASSERT_TRUE(aliases.found);
  // The order follows the configuration: the document root, then the ScriptAlias, then the alias
  // inside IfModule, then the alias from conf.d. The ScriptAlias and the ExecCGI directory count
  // as cgi; the other two count as usable.
  EXPECT_EQ(urls(aliases), (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/scripts cgi", "/static usable"}));
  // The quoted ScriptAlias target continues over two lines, yet it must come back as the plain
  // cgi-bin path.
  EXPECT_EQ(aliases.roots[1].directory, tree.dir.file("cgi-bin"));
  EXPECT_EQ(aliases.roots[3].directory, tree.dir.file("static"));
  EXPECT_EQ(urls(server.read_cgi_roots()), (std::vector<std::string>{"/cgi-bin cgi", "/scripts cgi"}));
  // A second reading must not add the roots again, so nothing accumulates between calls.
  EXPECT_EQ(urls(server.read_cgi_roots()).size(), 2u);  // read again: not doubled
  EXPECT_EQ(server.read_server_user(), "www-data");
  // A directory included whole, with an empty one inside it.
  fs::create_directories(tree.dir.file("more/empty"));
  write_file(tree.dir.file("more/extra.conf"), "Alias /extra " + tree.dir.file("static") + "\n");
  write_file(tree.dir.file("conf.d/more.conf"), "Include more\n");
  // /extra comes before /static because conf.d/more.conf sorts before conf.d/static.conf in the
  // wildcard include.
  EXPECT_EQ(urls(server.read_alias_roots()),
            (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/scripts cgi", "/extra usable", "/static usable"}));
  // An Include of a file that does not exist makes the whole reading not found, instead of
  // returning a partial list.
  write_file(tree.dir.file("conf.d/missing.conf"), "Include " + tree.dir.file("nowhere.conf") + "\n");
  EXPECT_FALSE(server.read_alias_roots().found);
}

// Conditional sections as the server judges them: by the modules loaded so
// far (and compiled in), by defines of the file and of the command line, by
// files, by the version; what a section that does not hold encloses is not
// read, includes neither.
TEST(ApacheServer, ConditionalSectionsAreJudgedAsTheServerJudgesThem) {
  // cgi_loaded decides whether the LoadModule cgi_module line stays. defines act like -D options
  // on the command line. aliases lists the expected URLs in configuration order.
  struct Case {
    const char* what;
    bool cgi_loaded;
    std::set<std::string> defines;
    std::vector<std::string> aliases;
    std::string_view cgi_not_enabled;
  } cases[] = {
      {"cgi loaded", true, {}, {"/if-cgi-on", "/no-module", "/if-file", "/if-no-file", "/v24", "/static-module"}, ""},
      {"cgi loaded, -D given",
       true,
       {"FROM_COMMAND_LINE"},
       {"/if-cgi-on", "/no-module", "/from-command-line", "/if-file", "/if-no-file", "/v24", "/static-module"},
       ""},
      {"no cgi",
       false,
       {},
       {"/if-cgi-off", "/no-module", "/if-file", "/if-no-file", "/v24", "/static-module"},
       kApacheCgiNotEnabled},
  };
  // Each case gets a fresh tree, so a LoadModule line removed in one case does not carry into the
  // next.
  for (const Case& c : cases) {
    ApacheTree tree;
    if (!c.cgi_loaded) {
      std::string conf = read_file(tree.conf);
      std::size_t line = conf.find("LoadModule cgi_module");
      // The erase length runs from the start of the line to one past its newline, which removes
      // the whole line.
      write_file(tree.conf, conf.erase(line, conf.find('\n', line) + 1 - line));
    }
    std::string d = tree.dir.file("static");
    // CGI_ON is defined only inside the nested IfModule for mod_cgi, so it holds only when cgi is
    // loaded. The /never section includes a file that does not exist; it must be skipped without
    // being read, or the reading would fail as it does in the first test. UnDefine then removes
    // CGI_ON, so /undefined never appears.
    write_file(tree.dir.file("conf.d/conditions.conf"),
               "<IfModule mod_alias.c>\n  <IfModule mod_cgi.c>\n    Define CGI_ON\n  </IfModule>\n"
               "  <IfDefine CGI_ON>\n    Alias /if-cgi-on " +
                   d +
                   "\n  </IfDefine>\n"
                   "  <IfDefine !CGI_ON>\n    Alias /if-cgi-off " +
                   d +
                   "\n  </IfDefine>\n</IfModule>\n"
                   "<IfModule !mod_nothing.c>\n  Alias /no-module " +
                   d +
                   "\n</IfModule>\n"
                   "<IfModule nothing_module>\n  Alias /never " +
                   d +
                   "\n  Include /nowhere/file.conf\n</IfModule>\n"
                   "<IfDefine FROM_COMMAND_LINE>\n  Alias /from-command-line " +
                   d +
                   "\n</IfDefine>\n"
                   "<IfFile envvars>\n  Alias /if-file " +
                   d +
                   "\n</IfFile>\n"
                   "<IfFile !/nowhere/file>\n  Alias /if-no-file " +
                   d +
                   "\n</IfFile>\n"
                   "<IfFile /nowhere/file>\n  Alias /never " +
                   d +
                   "\n</IfFile>\n"
                   "<IfVersion >= 2.4>\n  Alias /v24 " +
                   d +
                   "\n</IfVersion>\n"
                   "<IfVersion < 2.0>\n  Alias /v20 " +
                   d +
                   "\n</IfVersion>\n"
                   "<IfModule mod_version.c>\n  Alias /static-module " +
                   d +
                   "\n</IfModule>\n"
                   "UnDefine CGI_ON\n<IfDefine CGI_ON>\n  Alias /undefined " +
                   d + "\n</IfDefine>\n");
    // The defines given here act as if passed with -D, which opens the FROM_COMMAND_LINE section
    // only in the second case.
    ApacheServer server({tree.conf, tree.dir.path(), "apache2", c.defines});
    RootReading aliases = server.read_alias_roots();
    ASSERT_TRUE(aliases.found) << c.what;
    std::vector<std::string> found;
    // Only aliases onto the static directory are compared. /static itself, which comes from
    // static.conf, is left out.
    for (const Root& root : aliases.roots)
      if (root.directory == d && root.url != "/static") found.push_back(root.url);
    EXPECT_EQ(found, c.aliases) << c.what;
    RootReading cgi = server.read_cgi_roots();
    // Without mod_cgi the reading reports kApacheCgiNotEnabled and has no roots, even though the
    // ScriptAlias lines remain.
    EXPECT_EQ(cgi.cgi_not_enabled, c.cgi_not_enabled) << c.what;
    EXPECT_EQ(cgi.roots.empty(), !c.cgi_loaded) << c.what;
  }
}

TEST(ApacheServer, VersionTestsOfIfVersion) {
  struct Case {
    const char* op;
    const char* operand;
    bool meets;
  } cases[] = {
      {">=", "2.4", true},     {">", "2.4.62", false}, {"<", "2.4.10", false}, {"<=", "2.4.62", true},
      {"", "2.4.62", true},    {"=", "2.4", false},    {"==", "2.4.62", true}, {"~", "^2[.]4", true},
      {"", "/^2[.]2/", false}, {">", "2.10", false},
  };
  // Against "2.4.62": ">" "2.10" fails because 4 is less than 10 when the components are compared
  // as numbers. "=" "2.4" fails because equality is on the whole version, not on a prefix. An
  // empty operator with "2.4.62" means equality. "~" takes a regular expression. A bare operand
  // written between slashes is also taken as a regular expression, and "^2[.]2" does not match.
  for (const Case& c : cases) EXPECT_EQ(version_meets("2.4.62", c.op, c.operand), c.meets) << c.op << " " << c.operand;
}

TEST(ApacheServer, DirectoriesThatWouldBeWildcardsAreRefused) {
  ApacheTree tree;
  // Each name contains *, ? or brackets, which directives would read as a wildcard pattern. Both
  // kinds of write must refuse the name and leave no product file behind.
  for (const char* name : {"a*b", "a?b", "a[b]"}) {
    std::string directory = tree.dir.file(name);
    fs::create_directory(directory);
    EXPECT_FALSE(tree.server().add_alias_root("/shop", directory).written) << name;
    EXPECT_FALSE(tree.server().add_cgi_root("/shopcgi", directory).written) << name;
    EXPECT_FALSE(file_exists(tree.product_file())) << name;
  }
}

TEST(ApacheServer, NewAliasAndCgiBinAreServedAfterTheReload) {
  ApacheTree tree;
  RunningApache running(tree);
  ASSERT_TRUE(running.up()) << read_file(tree.dir.file("error.log"));
  ApacheServer server = tree.server();
  // The helper adds the roots and checks them by request. ASSERT_NO_FATAL_FAILURE ends this test
  // if any of the helper's assertions failed.
  ASSERT_NO_FATAL_FAILURE(expect_new_roots_served(server, tree.port, tree.dir, "/shopcgi"));

  // The two new roots come last because they are read from conf-enabled/tradewell.conf after the
  // tree's own roots.
  EXPECT_EQ(urls(server.read_alias_roots()),
            (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/scripts cgi", "/static usable", "/shop usable",
                                      "/shopcgi cgi"}));
  EXPECT_EQ(fs::read_symlink(tree.product_link()), "../conf-available/tradewell.conf");
}

TEST(ApacheServer, AFailedCheckLeavesTheOldConfiguration) {
  ApacheTree tree;
  ApacheServer server = tree.server();
  // A first write that succeeds gives a product file whose text later must stay unchanged.
  ASSERT_TRUE(server.add_alias_root("/shop", tree.dir.file("static")).written);
  std::string before = read_file(tree.product_file());
  // A directive the server refuses: make the alias module unknown to the check.
  std::string conf = read_file(tree.conf);
  // Cuts the text from the LoadModule alias_module line up to the LoadModule cgi_module line, so
  // the configuration check no longer knows Alias or ScriptAlias.
  write_file(tree.conf,
             conf.substr(0, conf.find("LoadModule alias_module")) + conf.substr(conf.find("LoadModule cgi_module")));
  RootWrite refused = server.add_cgi_root("/shopcgi", tree.dir.file("cgi-bin"));
  // The refused write reports the refusal in its note and keeps the earlier file byte for byte.
  EXPECT_FALSE(refused.written);
  EXPECT_NE(refused.note.find("refuses"), std::string::npos) << refused.note;
  EXPECT_EQ(read_file(tree.product_file()), before);
  // A first write that is refused leaves neither file nor link.
  ApacheTree fresh;
  std::string fresh_conf = read_file(fresh.conf);
  write_file(fresh.conf, fresh_conf.substr(0, fresh_conf.find("LoadModule alias_module")) +
                             fresh_conf.substr(fresh_conf.find("LoadModule cgi_module")));
  EXPECT_FALSE(fresh.server().add_alias_root("/shop", fresh.dir.file("static")).written);
  EXPECT_FALSE(file_exists(fresh.product_file()));
  EXPECT_FALSE(fs::is_symlink(fresh.product_link()));
}

TEST(ApacheServer, AWriteCountsOnlyWhenTheServerTakesTheFileIn) {
  ApacheTree tree(false);
  RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
  EXPECT_FALSE(outcome.written);
  // The note names conf-enabled, which this tree does not include.
  EXPECT_NE(outcome.note.find("conf-enabled"), std::string::npos) << outcome.note;
  EXPECT_FALSE(file_exists(tree.product_file()));
}

}  // namespace
}  // namespace installer
