/*
 * Tests LighttpdServer against real lighttpd trees built in scratch directories. They cover
 * readings from the parsed dump, writes through the product file with its check and rollback, and
 * reloads of both a foreground server and a daemonised one. Each test builds its own LighttpdTree
 * on a free loopback port, and tests that need a live server start one through KeptServer, which
 * stops it when the test ends. A write is judged both by its RootWrite and by what the files,
 * links and HTTP answers show afterwards.
 */
#include "installer/webserver/lighttpd_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "installer/port/running_servers.h"
#include "tests/support/http_until.h"
#include "tests/support/kept_server.h"
#include "tests/support/lighttpd_options.h"
#include "tests/support/loopback_port.h"
#include "tests/support/new_roots_check.h"
#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// This is the default module list of a tree; a case that gives a non-empty list replaces it.
const std::vector<std::string> kTreeModules = {"mod_alias", "mod_cgi"};

// A Debian-style lighttpd tree in a scratch directory: lighttpd.conf takes in
// conf-enabled/*.conf; htdocs, a cgi-bin and a static alias exist.
struct LighttpdTree {
  // dir must stay declared before conf and port, since members are initialised in declaration
  // order and conf is built from dir.
  ScratchDir dir;
  std::string conf = dir.file("lighttpd.conf");
  int port = free_loopback_port();

  explicit LighttpdTree(const std::string& extra = "", bool include_enabled = true,
                        const std::vector<std::string>& modules = kTreeModules) {
    for (const char* sub : {"conf-available", "conf-enabled", "htdocs", "cgi-bin", "static"})
      fs::create_directory(dir.file(sub));
    LighttpdOptions config;
    config.port = port;
    config.document_root = dir.path() + "/htdocs/";
    config.error_log = dir.path() + "/error.log";
    config.modules = modules;
    // /cgi-bin/ is both an alias and a cgi-bin, while /static/ is a plain alias, so readings hold
    // one root of each kind besides the document root.
    config.aliases = {{"/cgi-bin/", dir.path() + "/cgi-bin/"}, {"/static/", dir.path() + "/static/"}};
    config.cgi_bins = {"/cgi-bin/"};
    config.extra = extra;
    if (include_enabled) config.include = dir.path() + "/conf-enabled/*.conf";
    write_file(conf, config.text());
  }
  // The server is built on the tree's configuration directly, so no search for a running lighttpd
  // takes place.
  LighttpdServer server() const { return LighttpdServer({conf}); }
  // These paths follow product_config's layout for a configuration file kept in dir.
  std::string product_file() const { return dir.file("conf-available/50-tradewell.conf"); }
  std::string product_link() const { return dir.file("conf-enabled/50-tradewell.conf"); }
};

// lighttpd in the foreground on the tree's configuration, stopped with the test.
class RunningLighttpd : public KeptServer {
 public:
  explicit RunningLighttpd(const LighttpdTree& tree) : KeptServer(lighttpd_command(tree.conf), tree.port) {}
};

// lighttpd that daemonises itself; its keeper adopts it and stops it when
// the test ends, however it ends.
class DaemonLighttpd : public KeptServer {
 public:
  explicit DaemonLighttpd(const LighttpdTree& tree)
      : KeptServer(lighttpd_command(tree.conf, LighttpdStart::daemon), tree.port),
        pid_file_(tree.dir.file("lighttpd.pid")) {}
  bool alive() const {
    // The daemon's pid comes from the pid file the test adds to the configuration; an empty or
    // unreadable file gives 0, which reads as not alive.
    pid_t daemon = static_cast<pid_t>(std::atol(read_file(pid_file_).c_str()));
    return daemon > 0 && port::process_alive(daemon);
  }

 private:
  std::string pid_file_;
};

std::vector<std::string> urls(const RootReading& reading) {
  std::vector<std::string> found;
  // Each root is shown as its URL followed by " usable" or " cgi", so one comparison checks order,
  // URL and kind.
  for (const Root& root : reading.roots) found.push_back(root.url + (root.usable ? " usable" : " cgi"));
  return found;
}

TEST(LighttpdServer, RootsAndUserComeFromTheParsedConfiguration) {
  LighttpdTree tree("server.username = \"nobody\"\n");
  LighttpdServer server = tree.server();
  RootReading aliases = server.read_alias_roots();
  ASSERT_TRUE(aliases.found);
  // The trailing slashes of the aliases are dropped, and the document root comes first.
  EXPECT_EQ(urls(aliases), (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/static usable"}));
  EXPECT_EQ(aliases.roots[0].directory, tree.dir.file("htdocs"));
  EXPECT_EQ(aliases.roots[1].directory, tree.dir.file("cgi-bin"));
  RootReading cgi = server.read_cgi_roots();
  EXPECT_EQ(urls(cgi), (std::vector<std::string>{"/cgi-bin cgi"}));
  // Readings keep no state, so a second read gives the same roots.
  EXPECT_EQ(urls(server.read_cgi_roots()), urls(cgi));  // read again: the same, not doubled
  EXPECT_EQ(server.read_server_user(), "nobody");
  // A tree without server.username falls back to the default user.
  EXPECT_EQ(LighttpdTree().server().read_server_user(), "www-data");
}

TEST(LighttpdServer, CgiBinsAreTheRootsWhereCgiRunsForTheProgram) {
  struct Case {
    const char* what;
    std::vector<std::string> modules;  // replaces the tree's module list
    std::string extra;
    std::vector<std::string> cgi_bins;
  } cases[] = {
      {"url prefix", {}, "", {"/cgi-bin"}},
      {"mod_cgi not loaded", {"mod_alias"}, "", {}},
      {"global assign", {}, "cgi.assign = ( \"\" => \"\" )\n", {"/", "/cgi-bin", "/static"}},
      {"only .cgi files", {}, "$HTTP[\"url\"] =^ \"/static/\" { cgi.assign = ( \".cgi\" => \"\" ) }\n", {"/cgi-bin"}},
      {"regular expression",
       {},
       "$HTTP[\"url\"] =~ \"^/stat[a-z]+/\" { cgi.assign = ( \"\" => \"/bin/sh\" ) }\n",
       {"/cgi-bin", "/static"}},
      {"escaped dot", {}, "$HTTP[\"url\"] =~ \"^/stat\\.c/\" { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
      {"other field", {}, "$HTTP[\"host\"] == \"a\" { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
      {"else branch", {}, "$HTTP[\"url\"] =^ \"/nothing/\" { } else { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
  };
  // Without mod_cgi even /cgi-bin is no cgi-bin, and a global assign makes all three roots CGI. A
  // host condition or an else branch does not count as in effect. The ".cgi" case holds only while
  // kProgramName does not end in ".cgi", and the escaped dot matches "/stat.c/" but not
  // "/static/".
  for (const Case& c : cases) {
    // An empty module list in a case means the tree's default modules.
    LighttpdTree tree(c.extra, true, c.modules.empty() ? kTreeModules : c.modules);
    RootReading cgi = tree.server().read_cgi_roots();
    ASSERT_TRUE(cgi.found) << c.what;
    std::vector<std::string> found;
    for (const Root& root : cgi.roots) found.push_back(root.url);
    EXPECT_EQ(found, c.cgi_bins) << c.what;
  }
}

TEST(LighttpdServer, AnUnreadableConfigurationFindsNothingAndWritesNothing) {
  LighttpdTree tree;
  // A setting with no value makes the dump fail, so no reading is found and the write stops before
  // any file appears.
  write_file(tree.conf, "server.document-root = \n");
  LighttpdServer server = tree.server();
  EXPECT_FALSE(server.read_alias_roots().found);
  EXPECT_FALSE(server.read_cgi_roots().found);
  EXPECT_FALSE(server.add_alias_root("/shop", tree.dir.file("static")).written);
  EXPECT_FALSE(file_exists(tree.product_file()));
}

TEST(LighttpdServer, NewAliasAndCgiBinAreServedAfterTheReload) {
  LighttpdTree tree;
  RunningLighttpd running(tree);
  ASSERT_TRUE(running.up());
  LighttpdServer server = tree.server();
  ASSERT_NO_FATAL_FAILURE(expect_new_roots_served(server, tree.port, tree.dir, "/shopcgi/"));

  // The roots written by the helper come after the tree's own, in the order they were written.
  EXPECT_EQ(urls(server.read_alias_roots()),
            (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/static usable", "/shop usable", "/shopcgi cgi"}));
  EXPECT_EQ(urls(server.read_cgi_roots()), (std::vector<std::string>{"/cgi-bin cgi", "/shopcgi cgi"}));
  EXPECT_TRUE(fs::is_symlink(tree.product_link()));
  // The link is relative, exactly as product_config builds it.
  EXPECT_EQ(fs::read_symlink(tree.product_link()), "../conf-available/50-tradewell.conf");
}

TEST(LighttpdServer, ADaemonIsToldToReloadAndServesTheNewRootAtOnce) {
  LighttpdTree tree;
  // The pid file lets DaemonLighttpd find the daemon after it has forked away.
  write_file(tree.conf, read_file(tree.conf) + "server.pid-file = \"" + tree.dir.file("lighttpd.pid") + "\"\n");
  write_file(tree.dir.file("static/page.html"), "static page\n");
  DaemonLighttpd running(tree);
  ASSERT_TRUE(running.up());
  RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
  EXPECT_TRUE(outcome.written) << outcome.note;
  EXPECT_TRUE(outcome.reloaded) << outcome.note;
  EXPECT_TRUE(running.alive());
  // The reload took effect without a restart: the same daemon answers on the new alias.
  EXPECT_EQ(http_request(tree.port, "GET", "/shop/page.html").body, "static page\n");
}

TEST(LighttpdServer, AReloadTheServerDoesNotSurviveIsNoSuccessAndSaysWhy) {
  // The daemon drops to nobody, who cannot read the product's file that
  // root's check read well: the restart fails.
  LighttpdTree tree("server.username = \"nobody\"\nserver.groupname = \"nogroup\"\n");
  // The scratch directory is opened to other users, so the daemon can still reach its files after
  // dropping privileges.
  chmod(tree.dir.path().c_str(), 0755);
  write_file(tree.conf, read_file(tree.conf) + "server.pid-file = \"" + tree.dir.file("lighttpd.pid") + "\"\n");
  write_file(tree.dir.file("error.log"), "");
  chown(tree.dir.file("error.log").c_str(), 65534, 65534);
  DaemonLighttpd running(tree);
  ASSERT_TRUE(running.up());
  // conf-available becomes readable by its owner only. The test process's `-tt` check still
  // passes, but the server cannot read the product file once it runs as the unprivileged user.
  fs::permissions(tree.dir.file("conf-available"), fs::perms::owner_all);
  RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
  EXPECT_TRUE(outcome.written) << outcome.note;
  EXPECT_FALSE(outcome.reloaded);
  EXPECT_NE(outcome.note.find("lighttpd stopped when it was told to reload"), std::string::npos) << outcome.note;
  EXPECT_NE(outcome.note.find("server stopped"), std::string::npos) << outcome.note;  // quoted from its log
  // The daemon that failed its reload is gone, and the outcome still reports written true with
  // reloaded false.
  EXPECT_FALSE(running.alive());
}

TEST(LighttpdServer, AFailedCheckLeavesTheOldConfiguration) {
  LighttpdTree tree;
  RunningLighttpd running(tree);
  ASSERT_TRUE(running.up());
  LighttpdServer server = tree.server();
  // A first write that the check refuses (the URL is taken) leaves no file and no link.
  RootWrite taken = server.add_alias_root("/static", tree.dir.file("htdocs"));
  EXPECT_FALSE(taken.written);
  EXPECT_NE(taken.note.find("Duplicate array-key"), std::string::npos) << taken.note;
  EXPECT_FALSE(file_exists(tree.product_file()));
  EXPECT_FALSE(fs::is_symlink(tree.product_link()));
  // After a good write, a refused one keeps the file as it was.
  ASSERT_TRUE(server.add_alias_root("/shop", tree.dir.file("static")).written);
  std::string before = read_file(tree.product_file());
  // "/shop" is already an alias, so the cgi-bin write is refused; the file goes back to its
  // earlier text and the link is kept.
  EXPECT_FALSE(server.add_cgi_root("/shop", tree.dir.file("cgi-bin")).written);
  EXPECT_EQ(read_file(tree.product_file()), before);
  EXPECT_TRUE(fs::is_symlink(tree.product_link()));
  // A 403 shows that the earlier alias still maps /shop/ to a directory that has no index.
  EXPECT_EQ(http_get_until(tree.port, "/shop/", 403).status, 403);  // no index: the old alias still serves
}

TEST(LighttpdServer, AWriteCountsOnlyWhenTheServerTakesTheFileIn) {
  // Without the include, the `-tt` check passes but the dump lacks the new alias, so the write
  // rolls back with the conf-enabled note.
  LighttpdTree tree("", false);
  RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
  EXPECT_FALSE(outcome.written);
  EXPECT_NE(outcome.note.find("conf-enabled"), std::string::npos) << outcome.note;
  EXPECT_FALSE(file_exists(tree.product_file()));
  EXPECT_FALSE(fs::is_symlink(tree.product_link()));
}

TEST(LighttpdServer, NamesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  LighttpdTree tree;
  struct Case {
    const char* url;
    std::string directory;
  } cases[] = {
      {"shop", tree.dir.file("static")},  {"/sh op", tree.dir.file("static")}, {"/a/../b", tree.dir.file("static")},
      {"/a\"b", tree.dir.file("static")}, {"/shop", "relative/dir"},           {"/shop", tree.dir.file("a\"b")},
      {"/shop", tree.dir.file("a$b")},    {"/shop", tree.dir.file("a\nb")},    {"/shop", tree.dir.file("../x")},
  };
  // Each case breaks one rule of refuse_root. In the URL: no leading slash, a space, "..", or a
  // quote. In the directory: a relative path, a quote, "$", a control character, or "..".
  for (const Case& c : cases) {
    EXPECT_FALSE(tree.server().add_alias_root(c.url, c.directory).written) << c.url << " " << c.directory;
    EXPECT_FALSE(file_exists(tree.product_file())) << c.url << " " << c.directory;
  }
}

}  // namespace
}  // namespace installer
