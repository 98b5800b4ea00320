// build/bin/installer --answers against real web servers on loopback: the
// test runs as root, starts lighttpd or Apache httpd with a configuration
// tree of its own in a scratch directory (the server runs as www-data), and
// checks on the disk and through the server what the installation left.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/support/apache_options.h"
#include "tests/support/http_client.h"
#include "tests/support/kept_server.h"
#include "tests/support/lighttpd_options.h"
#include "tests/support/loopback_port.h"
#include "tests/support/process.h"
#include "tests/support/report_listener.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/shop_runner.h"

namespace {

namespace fs = std::filesystem;

// The account the servers drop to. It owns log/, gets the ACLs on the shops' db directories, and
// runs the write checks; SetUp skips every test when it is missing.
constexpr const char* kWebUser = "www-data";

// A scratch tree the web user can read: the server's configuration with
// conf-available/conf-enabled, its document root, a log directory it may
// write, and the directories an installation takes (shop, tw-cgi, unpack).
struct SiteTree {
  ScratchDir dir;
  // Picked when the tree is made. page_one hands it to the installer, and the tests reach the
  // server through it.
  int port = free_loopback_port();

  // Mode 0755 lets the web user traverse and read the tree that root creates. Only log/ is handed
  // to the web user, so the server can write error.log after dropping root.
  SiteTree() {
    chmod(dir.path().c_str(), 0755);
    for (const char* sub : {"conf-available", "conf-enabled", "htdocs", "log", "shop", "tw-cgi", "unpack"}) {
      fs::create_directory(dir.file(sub));
      chmod(dir.file(sub).c_str(), 0755);
    }
    if (const passwd* user = getpwnam(kWebUser)) {
      if (chown(dir.file("log").c_str(), user->pw_uid, user->pw_gid) != 0) ADD_FAILURE() << "chown log";
    }
  }
  // fs::canonical throws when the name does not exist, so only directories made above can be
  // named. The installer resolves directories the same way, so strings such as the DATABASE line
  // compare equal.
  std::string path(const std::string& name) const { return fs::canonical(dir.file(name)).string(); }
};

// lighttpd as Debian lays it out, running as the web user.
struct LighttpdSite : SiteTree {
  std::string config = dir.file("lighttpd.conf");
  std::unique_ptr<KeptServer> server;

  // A non-empty tag sets server.tag, which changes the name the server reports; the unknown-server
  // tests pass one the installer does not know.
  explicit LighttpdSite(const std::string& tag = "") {
    LighttpdOptions lighttpd;
    lighttpd.port = port;
    lighttpd.document_root = path("htdocs");
    lighttpd.error_log = path("log") + "/error.log";
    lighttpd.modules = {"mod_access", "mod_alias", "mod_setenv"};
    lighttpd.user = kWebUser;
    lighttpd.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    if (!tag.empty()) lighttpd.extra = "server.tag = \"" + tag + "\"\n";
    // Files the installer enables in conf-enabled/ become part of this server's configuration.
    lighttpd.include = path("conf-enabled") + "/*.conf";
    write_file(config, lighttpd.text());
    server = std::make_unique<KeptServer>(lighttpd_command(config), port);
  }
  std::string error_log() const { return read_file(dir.file("log/error.log")); }
};

// Apache httpd 2.4 as Debian lays it out (envvars with the run user), running
// its children as the web user.
struct ApacheSite : SiteTree {
  std::string config = dir.file("apache2.conf");
  std::unique_ptr<KeptServer> server;

  // existing_roots: a ScriptAlias /cgi-bin/ and a shop directory under the document root.
  explicit ApacheSite(bool existing_roots = false) {
    // These must exist before path("cgi-bin") below, since path() resolves with fs::canonical.
    if (existing_roots) {
      for (const char* sub : {"cgi-bin", "htdocs/shop"}) {
        fs::create_directory(dir.file(sub));
        chmod(dir.file(sub).c_str(), 0755);
      }
    }
    ApacheOptions apache;
    apache.port = port;
    apache.server_root = dir.path();
    apache.document_root = path("htdocs");
    apache.error_log = path("log") + "/error.log";
    apache.modules.push_back("env");
    apache.run_user = kWebUser;
    apache.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    if (existing_roots) apache.script_aliases = {{"/cgi-bin/", path("cgi-bin")}};
    server = std::make_unique<KeptServer>(write_apache_config(apache, config), port);
  }
  std::string error_log() const { return read_file(dir.file("log/error.log")); }
};

// The answers file lives in the site's own scratch directory, and the installer inherits this
// process's environment.
ProcessResult run_installer(const SiteTree& site, const std::string& answers) {
  const std::string file = site.dir.file("answers.txt");
  write_file(file, answers);
  return run_process({.argv = {INSTALLER_BIN, "--answers", file}, .env = inherited_environment()});
}

std::string page_one(const SiteTree& site) {
  // Page 1's keys. The port ties the installer to this site's server.
  return "host = 127.0.0.1\nport = " + std::to_string(site.port) + "\nemail = admin@shop.example\n";
}

// A new alias /tradewell in shop/ and a new cgi-bin /tw-cgi in tw-cgi/.
std::string new_roots(const SiteTree& site, const std::string& server_config) {
  // Page 3 and 4 answers for new roots. The directories are given resolved, as the installer would
  // resolve them.
  return page_one(site) + "server_config = " + server_config + "\n" +
         "alias = new\nalias_url = /tradewell\nalias_dir = " + site.path("shop") + "\n" +
         "cgi = new   # the server has none\ncgi_url = /tw-cgi\ncgi_dir = " + site.path("tw-cgi") + "\n";
}

// Runs `command` (a program's path and its arguments) as the web user; its exit status.
int as_web_user(const std::vector<std::string>& command) {
  return run_process({.argv = command, .env = inherited_environment(), .user = kWebUser}).status;
}

// Everything a complete installation into shop/ and tw-cgi/ leaves behind.
void expect_installed(const SiteTree& site, const ProcessResult& run, const ReportListener& report,
                      const std::string& product) {
  // Checks a complete run on the disk, through the server and through the report listener.
  // `product` is the server name expected in the printed verdict.
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(product), std::string::npos) << "no verdict printed:\n" << run.out;
  EXPECT_NE(run.out.find("/tradewell/sample/index.html"), std::string::npos) << run.out;
  const std::string install = site.path("shop");
  for (const char* unpacked :
       {"cgi/shop", "sample/config/shop.conf", "dbfsample/config/shop.conf", "dbfsample/db/items.dbf"}) {
    EXPECT_TRUE(fs::exists(install + "/" + unpacked)) << unpacked;
  }
  struct stat program {};
  // Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison, so the mode
  // must be exactly 0755.
  ASSERT_EQ(stat((site.path("tw-cgi") + "/shop").c_str(), &program), 0) << "shop is not in the cgi-bin";
  EXPECT_EQ(program.st_mode & 07777, 0755u);

  HttpResponse self_test = http_request(site.port, "GET", "/tw-cgi/shop");
  // A GET of the program with no body must produce the self-test page.
  EXPECT_NE(self_test.body.find("<!-- TEST PASSED -->"), std::string::npos) << self_test.headers;

  for (const char* shop : {"sample", "dbfsample"}) {
    const std::string conf = read_file(install + "/" + shop + "/config/shop.conf");
    // The shop configuration lines end in CRLF, and DATABASE is the resolved db path.
    EXPECT_NE(conf.find("CGISCRIPT = /tw-cgi/shop\r\n"), std::string::npos) << shop << ":\n" << conf;
    EXPECT_NE(conf.find("DATABASE = " + install + "/" + shop + "/db\r\n"), std::string::npos) << shop << ":\n" << conf;
  }

  for (const char* shop : {"sample", "dbfsample"}) {
    const std::string db = install + "/" + shop + "/db";
    // The leading "\n" anchors each search at an entry's start. "default:user:…" thus cannot
    // satisfy the access-ACL check, and the default entry is checked on its own.
    const ProcessResult acl = run_shell("getfacl -p '" + db + "'");
    EXPECT_NE(acl.out.find(std::string("\nuser:") + kWebUser + ":rwx"), std::string::npos) << acl.out << acl.err;
    EXPECT_NE(acl.out.find(std::string("\ndefault:user:") + kWebUser + ":rwx"), std::string::npos) << acl.out;
    // Touching a file as the web user shows the ACL grants a real write, not just a listed entry.
    EXPECT_EQ(as_web_user({"/usr/bin/touch", db + "/written-by-web-user"}), 0) << db;
  }

  const std::string db = install + "/sample/db";
  // The program creates user.dbf in the db directory given in the body and answers "Ok\r\n".
  HttpResponse created =
      http_request(site.port, "POST", "/tw-cgi/shop",
                   request_body({"x", "y", db + "/", "NEWUSER", "bob", "pw", "email=bob@shop.example"}));
  EXPECT_EQ(created.status, 200);
  EXPECT_NE(created.body.find("Ok\r\n"), std::string::npos) << created.body;
  EXPECT_TRUE(fs::exists(db + "/user.dbf"));
  for (const char* hidden : {"/tradewell/sample/db/user.dbf", "/tradewell/dbfsample/db/items.dbf"}) {
    // The db files under the alias must be refused while the config file below stays readable.
    EXPECT_EQ(http_request(site.port, "GET", hidden).status, 403) << hidden;
  }
  EXPECT_EQ(http_request(site.port, "GET", "/tradewell/sample/config/shop.conf").status, 200);

  const std::vector<std::string> datagrams = report.received();
  // The listener must hold exactly one datagram of 256 bytes starting with "Host: ".
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0].size(), 256u);
  EXPECT_EQ(datagrams[0].rfind("Host: ", 0), 0u) << datagrams[0];
}

class UnattendedInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both checks are needed: servers are started as root, and they drop to kWebUser.
    if (geteuid() != 0) GTEST_SKIP() << "starts web servers as root that run as " << kWebUser;
    if (getpwnam(kWebUser) == nullptr) GTEST_SKIP() << "no account " << kWebUser;
  }
};

TEST_F(UnattendedInstallation, IntoLighttpdWithANewAliasAndCgiBin) {
  LighttpdSite site;
  ASSERT_TRUE(site.server->up()) << site.error_log();
  ReportListener report;
  const ProcessResult run =
      run_installer(site, new_roots(site, site.config) + "report = 127.0.0.1:" + std::to_string(report.port()) + "\n");
  expect_installed(site, run, report, "lighttpd");
  // The lighttpd install enables its file in conf-enabled/.
  EXPECT_TRUE(fs::exists(site.dir.file("conf-enabled/50-tradewell.conf"))) << site.error_log();
}

TEST_F(UnattendedInstallation, IntoApacheWithANewAliasAndCgiBin) {
  ApacheSite site;
  ASSERT_TRUE(site.server->up()) << site.error_log();
  ReportListener report;
  const ProcessResult run =
      run_installer(site, new_roots(site, site.config) + "report = 127.0.0.1:" + std::to_string(report.port()) + "\n");
  expect_installed(site, run, report, "Apache");
}

TEST_F(UnattendedInstallation, IntoApacheUnderAnExistingAliasWithTheExistingCgiBin) {
  // existing_roots gives the server a /cgi-bin/ ScriptAlias and an htdocs/shop directory.
  ApacheSite site(true);
  ASSERT_TRUE(site.server->up()) << site.error_log();
  const std::string install = site.path("htdocs/shop");
  // alias_url / maps to htdocs, and install_dir is htdocs/shop below it. The existing /cgi-bin
  // takes the program, and the web user is named explicitly.
  const ProcessResult run = run_installer(site, page_one(site) + "server_config = " + site.config +
                                                    "\nalias = existing\nalias_url = /\n" + "install_dir = " + install +
                                                    "\ncgi = existing\ncgi_url = /cgi-bin\nweb_user = www-data\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(install + "/dbfsample/db/items.dbf"));
  // The unpacked cgi/ must land in install_dir, not in the alias directory.
  EXPECT_FALSE(fs::exists(site.dir.file("htdocs/cgi"))) << "unpacked into the alias directory, not install_dir";
  HttpResponse self_test = http_request(site.port, "GET", "/cgi-bin/shop");
  EXPECT_NE(self_test.body.find("<!-- TEST PASSED -->"), std::string::npos) << self_test.headers;
  EXPECT_NE(read_file(install + "/sample/config/shop.conf").find("CGISCRIPT = /cgi-bin/shop\r\n"), std::string::npos);
  // Served through the / alias, the shop's files appear under /shop.
  EXPECT_EQ(http_request(site.port, "GET", "/shop/sample/config/shop.conf").status, 200);
  // No new root was asked for: the product's file holds the shop's guard only.
  const std::string product = read_file(site.dir.file("conf-available/tradewell.conf"));
  EXPECT_EQ(product.find("Alias "), std::string::npos) << product;
  EXPECT_NE(product.find("Require all denied"), std::string::npos) << product;
  EXPECT_EQ(http_request(site.port, "GET", "/shop/sample/db/user.dbf").status, 403);
}

TEST_F(UnattendedInstallation, WithoutAReportAddressNothingIsSent) {
  LighttpdSite site;
  ASSERT_TRUE(site.server->up()) << site.error_log();
  ReportListener report;
  // No report key is given here, so the listener must stay empty.
  const ProcessResult run = run_installer(site, new_roots(site, site.config));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(report.received().empty());
}

TEST_F(UnattendedInstallation, AnUnknownServerIsOnlyUnpacked) {
  // A tag the installer does not know makes it treat the server as unknown.
  LighttpdSite site("Caddy/2.7");
  ASSERT_TRUE(site.server->up()) << site.error_log();
  // Only page 1 and extract_dir are given. Everything is unpacked there and nothing is enabled.
  const ProcessResult run = run_installer(site, page_one(site) + "extract_dir = " + site.path("unpack") + "\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(site.dir.file("unpack/cgi/shop")));
  EXPECT_TRUE(fs::exists(site.dir.file("unpack/dbfsample/db/items.dbf")));
  EXPECT_FALSE(fs::exists(site.dir.file("conf-enabled/50-tradewell.conf")));
}

// One refused answers set: the lines after page 1, whether the server gets an unknown tag, and
// text the last output line must contain.
struct RefusedAnswers {
  const char* name;
  std::string answers;  // after page 1's lines
  bool unknown_server;
  const char* last_line;
};

TEST_F(UnattendedInstallation, AnswersThatEndWithOne) {
  // Each case gets a fresh site. Every case must exit 1 and leave shop/ and unpack/ empty.
  const std::vector<RefusedAnswers> cases = {
      {"branch without its key", "alias = new\nalias_url = /tradewell\n", false,
       "answers line 5: alias = new needs alias_dir"},
      {"alias not on the server", "alias = existing\nalias_url = /nowhere\ncgi = new\ncgi_url = /c\ncgi_dir = /tmp\n",
       false, "unattended: alias_url: the server has no /nowhere (it offers /)"},
      {"unknown server without extract_dir", "alias = existing\nalias_url = /\n", true,
       "unattended: extract_dir is needed: the wizard can only unpack here"},
  };
  for (const RefusedAnswers& c : cases) {
    LighttpdSite site(c.unknown_server ? "Caddy/2.7" : "");
    ASSERT_TRUE(site.server->up()) << site.error_log();
    const ProcessResult run = run_installer(site, page_one(site) + "server_config = " + site.config + "\n" + c.answers);
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out;
    // Searching from size() - 2 skips the final newline. For "a\nb\n" (size 4), rfind('\n', 2) is
    // 1, so the last line is "b\n".
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_NE(last.find(c.last_line), std::string::npos) << c.name << "\n" << run.out;
    // A refused run must leave both the new-alias directory and the unpack directory empty.
    EXPECT_TRUE(fs::is_empty(site.dir.file("shop"))) << c.name;
    EXPECT_TRUE(fs::is_empty(site.dir.file("unpack"))) << c.name;
  }
}

}  // namespace
