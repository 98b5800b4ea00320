// The web server objects against lighttpd and Apache httpd as Debian ships
// them: their own configuration trees, started the way Debian's scripts
// start them (daemons), on port 80 of a private network namespace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "installer/webserver/apache_server.h"
#include "installer/webserver/lighttpd_server.h"
#include "installer/webserver/server_objects.h"
#include "tests/support/debian_sandbox.h"
#include "tests/support/http_client.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// Describes one shipped server: its name for traces, the product for create_web_server, the Debian
// command that enables CGI, the command that starts it as a daemon, and the log shown when it
// fails to come up.
struct Shipped {
  const char* name;
  ServerProduct product;
  const char* enable_cgi;
  const char* start;
  const char* error_log;
};

// lighttpd enables its cgi module with lighttpd-enable-mod and is started directly on its main
// configuration file.
const Shipped kLighttpd{"lighttpd", ServerProduct::lighttpd, "lighttpd-enable-mod cgi",
                        "lighttpd -f /etc/lighttpd/lighttpd.conf", "/var/log/lighttpd/error.log"};
// Apache enables cgid through a2enmod and is started through apache2ctl.
const Shipped kApache{"apache2", ServerProduct::apache, "a2enmod cgid", "apache2ctl start",
                      "/var/log/apache2/error.log"};
const Shipped kShipped[] = {kLighttpd, kApache};

// The object the wizard gets for the server on 127.0.0.1:80, found by its listening socket.
std::unique_ptr<WebServer> object_for(const Shipped& server) {
  // Only the address and port are given. The configuration is found from the process listening
  // there; when nothing listens, the object reads nothing and names server_config in its reason.
  return create_web_server(server.product, "", {"", "", "", "127.0.0.1", 80});
}

// A sandbox with the server running, CGI enabled the Debian way or not.
struct Running {
  DebianSandbox sandbox;
  bool up = false;
  // Each failing step returns early and leaves up false. before_start is a shell command run after
  // CGI is enabled and before the start, so the server reads what it plants when it starts.
  Running(const Shipped& server, bool enable_cgi, const std::string& before_start = "") {
    if (!sandbox.ok()) return;
    if (enable_cgi && run_shell(server.enable_cgi).status != 0) return;
    if (!before_start.empty() && run_shell(before_start).status != 0) return;
    up = sandbox.start(server.start, 80);
  }
};

// Skips the test when no sandbox could be made, and fails it when the server did not come up,
// printing the server's error log. The macro expands to two statements, so it must not be the body
// of an unbraced if.
#define START_OR_SKIP(running, server)                                      \
  if (!(running).sandbox.ok()) GTEST_SKIP() << (running).sandbox.failure(); \
  ASSERT_TRUE((running).up) << (server).name << ": " << read_file((server).error_log)

// Unlike the Apache test's helper, this one includes each root's directory, because the shipped
// trees use fixed paths.
std::vector<std::string> urls(const RootReading& reading) {
  std::vector<std::string> found;
  for (const Root& root : reading.roots)
    found.push_back(root.url + " " + root.directory + (root.usable ? " usable" : " cgi"));
  return found;
}

TEST(DebianServers, CgiBinsOfTheShippedTreesWithAndWithoutCgiEnabled) {
  struct Case {
    const Shipped& server;
    bool enable_cgi;
    std::vector<std::string> cgi_bins;
    std::string_view not_enabled;
  } cases[] = {
      {kLighttpd, false, {}, kLighttpdCgiNotEnabled},
      {kLighttpd, true, {"/cgi-bin /usr/lib/cgi-bin cgi"}, ""},
      {kApache, false, {}, kApacheCgiNotEnabled},
      {kApache, true, {"/cgi-bin /usr/lib/cgi-bin cgi"}, ""},
  };
  for (const Case& c : cases) {
    // Each failure names the server and whether CGI was enabled.
    SCOPED_TRACE(std::string(c.server.name) + (c.enable_cgi ? " with CGI" : " without CGI"));
    // A new sandbox for every case, so enabling CGI in one case does not reach the next.
    Running running(c.server, c.enable_cgi);
    START_OR_SKIP(running, c.server);
    std::unique_ptr<WebServer> server = object_for(c.server);
    RootReading cgi = server->read_cgi_roots();
    // The reading is found even without CGI; the missing module shows in cgi_not_enabled and in
    // the empty list of roots.
    ASSERT_TRUE(cgi.found) << cgi.why_not_found;
    EXPECT_EQ(urls(cgi), c.cgi_bins);
    EXPECT_EQ(cgi.cgi_not_enabled, c.not_enabled);
    RootReading aliases = server->read_alias_roots();
    ASSERT_TRUE(aliases.found);
    std::vector<std::string> found = urls(aliases);
    // Checks only that the Debian document root is among the aliases, not the whole list.
    EXPECT_NE(std::find(found.begin(), found.end(), "/ /var/www/html usable"), found.end());
    EXPECT_EQ(server->read_server_user(), "www-data");
  }
}

// The shop's files as the installation leaves them, readable by the web server.
void make_shop(const std::string& directory) {
  // The empty entry creates the shop directory itself. The .dbf tables contain the word
  // "passwords", which the guard test looks for in responses.
  for (const char* sub : {"", "/db", "/sample", "/sample/db", "/dbfsample/db"}) fs::create_directories(directory + sub);
  write_file(directory + "/index.html", "shop page\n");
  write_file(directory + "/sample/index.html", "sample page\n");
  for (const char* table : {"/db/user.dbf", "/sample/db/user.dbf", "/dbfsample/db/items.dbf"})
    write_file(directory + table, "user ids and passwords\n");
  // Making every file readable and every directory traversable means a refused request can come
  // only from the guard, not from file permissions.
  run_shell("chmod -R a+rX '" + directory + "'");
}

// Where the shop goes and through which URLs it is then reached.
struct Layout {
  const char* what;
  // install may add an alias itself, and it returns the directory that holds the shop files. Every
  // URL in prefixes is tested against that directory.
  std::function<std::string(WebServer&, const Shipped&)> install;  // answers the installation directory
  std::vector<std::string> prefixes;                               // URLs that reach it
};

// Records a failed write or reload without stopping, and returns the directory either way so the
// test continues.
std::string add_alias(WebServer& server, const std::string& url, const std::string& directory) {
  RootWrite alias = server.add_alias_root(url, directory);
  EXPECT_TRUE(alias.written && alias.reloaded) << alias.note;
  return directory;
}

// An alias the administrator made before the installation, in the server's own way.
std::string existing_alias(const Shipped& server) {
  // lighttpd takes an alias.url entry in a conf-enabled file. Apache takes an Alias together with
  // a Directory section that grants access.
  if (server.product == ServerProduct::lighttpd)
    return "echo 'alias.url += ( \"/store/\" => \"/srv/store/\" )' > /etc/lighttpd/conf-enabled/20-store.conf";
  return "printf 'Alias /store /srv/store\\n<Directory /srv/store>\\n    Require all granted\\n</Directory>\\n' "
         "> /etc/apache2/conf-enabled/store.conf";
}

// The layout inside the document root is reachable as both /shop and /shopfiles, so the guard must
// cover both. The symbolic-link layout gives the alias /srv/link but hands the guard the real
// /srv/shop, so the guard must also hold for the URL that goes through the link.
const Layout kLayouts[] = {
    {"new alias", [](WebServer& s, const Shipped&) { return add_alias(s, "/shop", "/srv/shop"); }, {"/shop"}},
    {"existing alias",
     [](WebServer&, const Shipped&) { return std::string("/srv/store/tradewell"); },
     {"/store/tradewell"}},
    {"document root",
     [](WebServer&, const Shipped&) { return std::string("/var/www/html/tradewell"); },
     {"/tradewell"}},
    {"new alias inside the document root",
     [](WebServer& s, const Shipped&) { return add_alias(s, "/shop", "/var/www/html/shopfiles"); },
     {"/shop", "/shopfiles"}},
    {"new alias through a symbolic link",
     [](WebServer& s, const Shipped&) {
       // /srv/link points to /srv/shop.
       fs::create_directory_symlink("/srv/shop", "/srv/link");
       add_alias(s, "/shop", "/srv/link");
       return std::string("/srv/shop");
     },
     {"/shop"}},
};

TEST(DebianServers, TheGuardRefusesEveryUrlThatReachesTheTables) {
  for (const Shipped& shipped : kShipped) {
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(std::string(shipped.name) + ", " + layout.what);
      // Every server and layout pair gets a new sandbox, with the /store alias planted before the
      // start.
      Running running(shipped, true, existing_alias(shipped));
      START_OR_SKIP(running, shipped);
      // All four directories are made in every case, whichever of them the layout uses.
      for (const char* directory :
           {"/srv/shop", "/srv/store/tradewell", "/var/www/html/tradewell", "/var/www/html/shopfiles"})
        make_shop(directory);
      std::unique_ptr<WebServer> server = object_for(shipped);
      std::string install_dir = layout.install(*server, shipped);
      // A guard with no environment variables; only the protection of the tables is tested here.
      RootWrite guard = server->guard_shop({install_dir, "/cgi-bin/shop", {}});
      ASSERT_TRUE(guard.written) << guard.note;
      EXPECT_TRUE(guard.reloaded) << guard.note;
      for (const std::string& prefix : layout.prefixes) {
        // The guard must still let ordinary pages through.
        EXPECT_EQ(http_request(80, "GET", prefix + "/sample/index.html").body, "sample page\n") << prefix;
        // Covers the folder named with and without a trailing slash, a percent-encoded form of the
        // folder name, and a doubled slash. Each variant must still be refused.
        for (const char* path : {"/db/user.dbf", "/sample/db/user.dbf", "/dbfsample/db/items.dbf", "/sample/db/",
                                 "/sample/db", "/sample/%64b/user.dbf", "/sample//db/user.dbf"}) {
          HttpResponse answer = http_request(80, "GET", prefix + path);
          // Apache sends a folder named without its "/" there first.
          bool to_the_folder = answer.status == 301 && answer.headers.find("/sample/db/\r\n") != std::string::npos;
          EXPECT_TRUE(answer.status == 403 || to_the_folder) << prefix + path << ": " << answer.status;
          EXPECT_EQ(answer.body.find("passwords"), std::string::npos) << prefix + path;
        }
      }
    }
  }
}

// A probe in the place of the shop program, and another program beside it:
// each prints the variables of its environment that the shop reads.
void install_probes() {
  // "other" shows what an unguarded program beside the shop sees. The sorted output makes the
  // expected text fixed.
  for (const char* name : {"shop", "other"}) {
    std::string path = std::string("/usr/lib/cgi-bin/") + name;
    write_file(path, "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n\\r\\n'\nenv | grep '^TRADEWELL_' | sort\n");
    chmod(path.c_str(), 0755);
  }
}

TEST(DebianServers, TheGuardsVariablesReachTheProgramOnlyAndASecondGuardReplacesTheFirst) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.name);
    // The merchant's own global limit must stay in effect beside the guard's.
    std::string merchant =
        shipped.product == ServerProduct::lighttpd
            ? "echo 'server.modules += ( \"mod_setenv\" )\nsetenv.add-environment = ( "
              "\"TRADEWELL_MAX_ORDER_LINES\" => \"5000\" )' > /etc/lighttpd/conf-enabled/20-limits.conf"
            : "echo 'SetEnv TRADEWELL_MAX_ORDER_LINES 5000' > /etc/apache2/conf-enabled/limits.conf";
    // The merchant's limit is planted before the start, so the server holds it globally before any
    // guard exists.
    Running running(shipped, true, merchant);
    START_OR_SKIP(running, shipped);
    install_probes();
    make_shop("/srv/shop");
    std::unique_ptr<WebServer> server = object_for(shipped);
    // The guard takes the shop directory, the program URL and the variables to set for that
    // program.
    ShopGuard guard{"/srv/shop",
                    "/cgi-bin/shop",
                    {{"TRADEWELL_DATABASE_ROOT", "/srv/shop"},
                     {"TRADEWELL_MAIL_SERVERS", "127.0.0.1, mail.example.com:587"},
                     {"TRADEWELL_MAIL_RECIPIENTS", "example.com"}}};
    RootWrite first = server->guard_shop(guard);
    ASSERT_TRUE(first.written && first.reloaded) << first.note;
    // The guard's three variables and the merchant's limit, in the order sort gives them.
    const std::string guarded =
        "TRADEWELL_DATABASE_ROOT=/srv/shop\nTRADEWELL_MAIL_RECIPIENTS=example.com\n"
        "TRADEWELL_MAIL_SERVERS=127.0.0.1, mail.example.com:587\nTRADEWELL_MAX_ORDER_LINES=5000\n";
    // Path info, a doubled slash and a percent-encoded program name must all still reach the shop
    // with its variables. "other" gets only the merchant's limit.
    struct Case {
      const char* path;
      std::string variables;
    } cases[] = {
        {"/cgi-bin/shop", guarded},
        {"/cgi-bin/shop/path/info", guarded},
        {"/cgi-bin//shop", guarded},
        {"/cgi-bin/%73hop", guarded},
        {"/cgi-bin/other", "TRADEWELL_MAX_ORDER_LINES=5000\n"},
    };
    for (const Case& c : cases) {
      HttpResponse answer = http_request(80, "GET", c.path);
      EXPECT_EQ(answer.status, 200) << c.path;
      EXPECT_EQ(answer.body, c.variables) << c.path;
    }

    // The second guard sets one variable. The mail variables must disappear, which shows it
    // replaced the first guard rather than adding to it.
    guard.environment = {{"TRADEWELL_DATABASE_ROOT", "/srv/other"}};
    RootWrite second = server->guard_shop(guard);
    ASSERT_TRUE(second.written && second.reloaded) << second.note;
    EXPECT_EQ(http_request(80, "GET", "/cgi-bin/shop").body,
              "TRADEWELL_DATABASE_ROOT=/srv/other\nTRADEWELL_MAX_ORDER_LINES=5000\n");
    std::string product = shipped.product == ServerProduct::lighttpd ? "/etc/lighttpd/conf-available/50-tradewell.conf"
                                                                     : "/etc/apache2/conf-available/tradewell.conf";
    std::string text = read_file(product);
    // find and rfind agree only when the begin marker does not appear twice, so the product file
    // holds a single guard block.
    EXPECT_EQ(text.find("# begin guard /srv/shop"), text.rfind("# begin guard /srv/shop")) << text;
  }
}

TEST(DebianServers, ARestoredSnapshotLeavesTheServerAsItWas) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.name);
    Running running(shipped, true);
    START_OR_SKIP(running, shipped);
    make_shop("/srv/shop");
    std::unique_ptr<WebServer> server = object_for(shipped);
    // Nothing has been written yet, so the snapshot holds no file text.
    ConfigSnapshot before = server->save_config();
    EXPECT_FALSE(before.text.has_value());
    add_alias(*server, "/shop", "/srv/shop");
    ASSERT_TRUE(server->guard_shop({"/srv/shop", "/cgi-bin/shop", {{"TRADEWELL_DATABASE_ROOT", "/srv/shop"}}}).written);
    ASSERT_EQ(http_request(80, "GET", "/shop/index.html").status, 200);

    RootWrite restored = server->restore_config(before);
    EXPECT_TRUE(restored.written && restored.reloaded) << restored.note;
    // Restoring the empty snapshot removes both the alias and the guard, so /shop is no longer
    // served.
    EXPECT_EQ(http_request(80, "GET", "/shop/index.html").status, 404);
    ConfigSnapshot after = server->save_config();
    EXPECT_FALSE(after.text.has_value());
    // The link is removed too, not only the file.
    EXPECT_FALSE(after.enabled);

    // A snapshot of an existing file comes back byte for byte.
    add_alias(*server, "/shop", "/srv/shop");
    // This snapshot holds a file with a single alias. The guard added after it must go, while the
    // alias keeps being served.
    ConfigSnapshot one_alias = server->save_config();
    ASSERT_TRUE(server->guard_shop({"/srv/shop", "/cgi-bin/shop", {}}).written);
    ASSERT_TRUE(server->restore_config(one_alias).written);
    EXPECT_EQ(server->save_config().text, one_alias.text);
    EXPECT_TRUE(server->save_config().enabled);
    EXPECT_EQ(http_request(80, "GET", "/shop/index.html").status, 200);
  }
}

TEST(DebianServers, TheServerListeningOnTheChosenPortIsTheOneConfigured) {
  Running running(kLighttpd, false);
  START_OR_SKIP(running, kLighttpd);
  // A second lighttpd on port 8080 with a configuration of its own, and an
  // Apache httpd on 8081.
  ASSERT_EQ(
      run_shell("mkdir -p /srv/second/conf-available /srv/second/conf-enabled /srv/second/html && "
                "sed -e 's/^server.port .*/server.port = 8080/' -e 's|/run/lighttpd.pid|/run/second.pid|' "
                "-e 's|/var/www/html|/srv/second/html|' -e 's|/etc/lighttpd/conf-enabled|/srv/second/conf-enabled|' "
                "/etc/lighttpd/lighttpd.conf > /srv/second/lighttpd.conf")
          .status,
      0);
  // The sed-made configuration gives the second lighttpd its own port, pid file, document root and
  // conf-enabled directory.
  ASSERT_TRUE(running.sandbox.start("lighttpd -f /srv/second/lighttpd.conf", 8080));
  // Apache is moved to 8081 by rewriting its Listen line.
  ASSERT_EQ(run_shell("sed -i 's/^Listen 80$/Listen 8081/' /etc/apache2/ports.conf").status, 0);
  ASSERT_TRUE(running.sandbox.start("apache2ctl start", 8081)) << read_file(kApache.error_log);

  struct Case {
    int port;
    std::string config_file;  // empty: refused
    std::string refusal;
  } cases[] = {
      {80, "/etc/lighttpd/lighttpd.conf", ""},
      {8080, "/srv/second/lighttpd.conf", ""},
      {8081, "", "The program listening on 127.0.0.1:8081 is apache2, not lighttpd"},
      {8082, "", "Setup can't find the lighttpd process listening on 127.0.0.1:8082"},
  };
  for (const Case& c : cases) {
    LighttpdSetup setup = locate_lighttpd("", "127.0.0.1", c.port);
    EXPECT_EQ(setup.config_file, c.config_file) << c.port;
    // Only the start of the refusal is compared; its remainder must mention server_config.
    EXPECT_EQ(setup.refused.substr(0, c.refusal.size()), c.refusal) << c.port;
    if (!c.refusal.empty()) {
      EXPECT_NE(setup.refused.find("server_config"), std::string::npos) << setup.refused;
    }
  }
  // locate_apache finds Debian's configuration for the Apache process on 8081, and refuses 8080,
  // where a lighttpd listens.
  EXPECT_EQ(locate_apache("", "127.0.0.1", 8081).config_file, "/etc/apache2/apache2.conf");
  EXPECT_FALSE(locate_apache("", "127.0.0.1", 8080).refused.empty());

  // A new alias for the server on 8080 goes there, and that server takes it on.
  make_shop("/srv/shop");
  std::unique_ptr<WebServer> second = create_web_server(ServerProduct::lighttpd, "", {"", "", "", "127.0.0.1", 8080});
  // The write goes into the second server's conf-enabled directory. The server on port 80 must
  // neither serve /shop nor gain a file in /etc/lighttpd/conf-enabled.
  RootWrite alias = second->add_alias_root("/shop", "/srv/shop");
  ASSERT_TRUE(alias.written && alias.reloaded) << alias.note;
  EXPECT_EQ(http_request(8080, "GET", "/shop/index.html").body, "shop page\n");
  EXPECT_EQ(http_request(80, "GET", "/shop/index.html").status, 404);
  EXPECT_FALSE(fs::exists("/etc/lighttpd/conf-enabled/50-tradewell.conf"));

  // Nothing listening: the object reads nothing and says why.
  std::unique_ptr<WebServer> nobody = create_web_server(ServerProduct::lighttpd, "", {"", "", "", "127.0.0.1", 8082});
  RootReading reading = nobody->read_alias_roots();
  EXPECT_FALSE(reading.found);
  EXPECT_NE(reading.why_not_found.find("server_config"), std::string::npos) << reading.why_not_found;
  // With no configuration located, a write is refused as well.
  EXPECT_FALSE(nobody->add_alias_root("/shop", "/srv/shop").written);
}

}  // namespace
}  // namespace installer
