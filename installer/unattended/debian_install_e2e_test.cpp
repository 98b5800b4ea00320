// build/bin/installer --answers against lighttpd and Apache httpd as Debian
// ships them: their own configuration trees, CGI enabled the Debian way, the
// servers started as Debian starts them (lighttpd in the foreground as its
// systemd unit does, Apache by apache2ctl) on port 80 of a private network
// namespace. What an installation leaves must be safe through the server,
// on the disk and for other local users; a second run is an upgrade; a
// failed run leaves the server and the disk as they were.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "tests/support/child_run.h"
#include "tests/support/debian_sandbox.h"
#include "tests/support/http_client.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/shop_runner.h"

namespace {

namespace fs = std::filesystem;

struct Shipped {
  const char* name;
  const char* enable_cgi;
  const char* cgi_not_enabled;  // what the run then says to do
  const char* start;
  const char* error_log;
  const char* product_file;  // the installer's own configuration file
};

const Shipped kShipped[] = {
    {"lighttpd", "lighttpd-enable-mod cgi", "Run \"lighttpd-enable-mod cgi\"",
     "lighttpd -D -f /etc/lighttpd/lighttpd.conf", "/var/log/lighttpd/error.log",
     "/etc/lighttpd/conf-available/50-tradewell.conf"},
    {"apache2", "a2enmod cgid", "Run \"a2enmod cgid\" and restart apache2", "apache2ctl start",
     "/var/log/apache2/error.log", "/etc/apache2/conf-available/tradewell.conf"},
};

constexpr const char* kPasswordLead = "The administrator password of the sample shops is ";

struct Running {
  DebianSandbox sandbox;
  bool up = false;
  explicit Running(const Shipped& server, bool enable_cgi = true) {
    if (!sandbox.ok() || (enable_cgi && run_shell(server.enable_cgi).status != 0)) return;
    up = sandbox.start(server.start, 80);
  }
};

#define START_OR_SKIP(running, server)                                      \
  if (!(running).sandbox.ok()) GTEST_SKIP() << (running).sandbox.failure(); \
  ASSERT_TRUE((running).up) << (server).name << ": " << read_file((server).error_log)

ProcessResult install(const std::string& answers) {
  ScratchDir place;
  write_file(place.file("answers"), "host = 127.0.0.1\nport = 80\nemail = admin@my-shop.example\n" + answers);
  return run_process({.argv = {INSTALLER_BIN, "--answers", place.file("answers")}, .env = inherited_environment()});
}

// The answers of an installation into `directory` under an alias, with Debian's cgi-bin.
std::string into(const std::string& alias, const std::string& url, const std::string& directory) {
  std::string answers = "alias = " + alias + "\nalias_url = " + url + "\n";
  answers += alias == "new" ? "alias_dir = " + directory + "\n" : "install_dir = " + directory + "\n";
  return answers + "cgi = existing\ncgi_url = /cgi-bin\n";
}

void make_directory(const std::string& path, uid_t owner = 0) {
  fs::create_directories(path);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The first line of a command's answer, asked through the server.
std::string through_server(const std::string& database, const std::vector<std::string>& command) {
  std::vector<std::string> lines{"x", "y", database};
  lines.insert(lines.end(), command.begin(), command.end());
  HttpResponse answer = http_request(80, "POST", "/cgi-bin/shop", request_body(lines));
  std::string text = answer.body;
  for (int banner = 0; banner < 2 && text.find('\n') != std::string::npos; ++banner) text.erase(0, text.find('\n') + 1);
  return text.substr(0, text.find('\r'));
}

// What another local account (nobody) gets when it opens `path`: 0 or the errno.
int opened_by_nobody(const std::string& path, bool directory) {
  return run_in_child([&] {
           if (!become_user("nobody")) _exit(255);
           if (directory) {
             DIR* listing = opendir(path.c_str());
             _exit(listing == nullptr ? errno : 0);
           }
           int fd = open(path.c_str(), O_RDONLY);
           _exit(fd < 0 ? errno : 0);
         })
      .status;
}

std::string password_of(const std::string& output) {
  std::size_t at = output.find(kPasswordLead);
  return at == std::string::npos ? "" : output.substr(at + std::string(kPasswordLead).size(), 16);
}

// Everything a complete installation under `prefix` (URL) in `directory` must hold.
void expect_safe_installation(const std::string& prefix, const std::string& directory, const std::string& password) {
  for (const char* shop : {"sample", "dbfsample"}) {
    SCOPED_TRACE(std::string(shop) + " at " + prefix);
    const std::string db = directory + "/" + shop + "/db";
    EXPECT_EQ(http_request(80, "GET", prefix + "/" + shop + "/index.html").status, 200);
    for (const char* table : {"/db/user.dbf", "/db/", "/db/items.dbf", "/db/info.dbf", "/db/access_log"}) {
      const int status = http_request(80, "GET", prefix + "/" + shop + table).status;
      EXPECT_TRUE(status == 403 || status == 404) << table << " answered " << status;
    }
    EXPECT_EQ(through_server(db, {"CHECKPWD", password}), "Ok");
    EXPECT_EQ(through_server(db, {"CHECKPWD", ""}), "Illegal password");
    // No other local account lists the tables or reads them.
    EXPECT_EQ(opened_by_nobody(db, true), EACCES);
    EXPECT_EQ(opened_by_nobody(db + "/info.dbf", false), EACCES);
  }
}

class DebianInstallation : public ::testing::TestWithParam<Shipped> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "runs the shipped servers in namespaces of its own, as root";
  }
};

TEST_P(DebianInstallation, NewAliasIsSafeAndASecondRunIsAnUpgrade) {
  const Shipped& server = GetParam();
  Running running(server);
  START_OR_SKIP(running, server);
  make_directory("/srv/tradewell");

  const ProcessResult first = install(into("new", "/tradewell", "/srv/tradewell"));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string password = password_of(first.out);
  ASSERT_EQ(password.size(), 16u) << first.out;
  EXPECT_EQ(first.out.find(kPasswordLead, first.out.find(kPasswordLead) + 1), std::string::npos)
      << "the password is printed once:\n"
      << first.out;
  expect_safe_installation("/tradewell", "/srv/tradewell", password);

  // An empty password opens no account; the safeguards hold for the program's URL.
  const std::string sample_db = "/srv/tradewell/sample/db";
  EXPECT_EQ(through_server(sample_db, {"NEWUSER", "bob", "bobs-pw", "email=bob@my-shop.example", ""}), "Ok");
  EXPECT_EQ(through_server(sample_db, {"LOGIN", "bob", ""}), "Illegal name or password");
  make_directory("/srv/elsewhere", 33);  // www-data may write there, but it is not the shop's
  EXPECT_EQ(through_server("/srv/elsewhere", {"NEWUSER", "eve", "pw", ""}).rfind("Could not write to directory", 0),
            0u);
  EXPECT_TRUE(fs::is_empty("/srv/elsewhere"));
  const std::vector<std::string> mail_tail{"text/plain", "Order", "shop@my-shop.example", "", "", "Dear merchant"};
  auto mail = [&](const std::string& mail_server, const std::string& recipient) {
    std::vector<std::string> command{"MAIL", "plain", mail_server, mail_tail[0], recipient};
    command.insert(command.end(), mail_tail.begin() + 1, mail_tail.end());
    return through_server(sample_db, command);
  };
  EXPECT_EQ(mail("127.0.0.1", "someone@elsewhere.example"), "Recipient not allowed: someone@elsewhere.example");
  EXPECT_EQ(mail("127.0.0.2:2525", "orders@example.com"), "SMTP server not allowed: 127.0.0.2:2525");

  // The merchant's own: settings, a page of his, the catalogue, a customer.
  const std::string conf = "/srv/tradewell/sample/config/shop.conf";
  std::string settings = read_file(conf);
  settings.replace(settings.find("MAIL_TO = orders@example.com"), 28, "MAIL_TO = orders@my-shop.example");
  settings.replace(settings.find("SHOP_NAME = "), 12, "SHOP_NAME = Merchant's ");
  write_file(conf, settings);
  write_file("/srv/tradewell/sample/my-notes.html", "<p>mine</p>");
  const std::string catalogue = read_file("/srv/tradewell/dbfsample/db/items.dbf");
  ASSERT_FALSE(catalogue.empty());

  const ProcessResult second =
      install(into("existing", "/tradewell", "/srv/tradewell") + "admin_password = AnotherPassword9\n");
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find("keeps the administrator password it had"), std::string::npos) << second.out;
  expect_safe_installation("/tradewell", "/srv/tradewell", password);
  const std::string upgraded = read_file(conf);
  EXPECT_NE(upgraded.find("MAIL_TO = orders@my-shop.example"), std::string::npos) << upgraded;
  EXPECT_NE(upgraded.find("SHOP_NAME = Merchant's "), std::string::npos) << upgraded;
  EXPECT_NE(upgraded.find("DATABASE = /srv/tradewell/sample/db\r\n"), std::string::npos) << upgraded;
  EXPECT_EQ(read_file("/srv/tradewell/sample/my-notes.html"), "<p>mine</p>");
  EXPECT_EQ(read_file("/srv/tradewell/dbfsample/db/items.dbf"), catalogue);
  EXPECT_EQ(through_server(sample_db, {"LOGIN", "bob", "bobs-pw"}), "Ok");
  EXPECT_FALSE(fs::exists("/srv/tradewell/.tradewell-journal"));
}

TEST_P(DebianInstallation, UnderTheDocumentRootTheTablesAreRefusedToo) {
  const Shipped& server = GetParam();
  Running running(server);
  START_OR_SKIP(running, server);
  make_directory("/var/www/html/shop");

  const ProcessResult run = install(into("existing", "/", "/var/www/html/shop"));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  expect_safe_installation("/shop", "/var/www/html/shop", password_of(run.out));
}

TEST_P(DebianInstallation, AFailedOrRefusedRunLeavesTheServerAndTheDiskAsTheyWere) {
  const Shipped& server = GetParam();
  Running running(server);
  START_OR_SKIP(running, server);
  const std::optional<std::string> product_before =
      fs::exists(server.product_file) ? std::optional(read_file(server.product_file)) : std::nullopt;

  // Fails on the cgi-bin page, after the new alias was written and the package unpacked.
  make_directory("/srv/broken");
  const ProcessResult failed = install(into("new", "/broken", "/srv/broken") + "web_user = no-such-user-tw\n");
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("User not found: no-such-user-tw"), std::string::npos) << failed.out;
  EXPECT_TRUE(fs::is_empty("/srv/broken")) << "the unpacked files stay after a failed run";
  EXPECT_EQ(fs::exists(server.product_file) ? std::optional(read_file(server.product_file)) : std::nullopt,
            product_before);
  EXPECT_EQ(http_request(80, "GET", "/broken/sample/index.html").status, 404);

  // A directory that another account owns could be swapped for a link: refused before anything is written.
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  make_directory("/srv/users-own", nobody->pw_uid);
  const ProcessResult refused = install(into("new", "/users-own", "/srv/users-own"));
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("cannot be used safely"), std::string::npos) << refused.out;
  EXPECT_TRUE(fs::is_empty("/srv/users-own"));
  EXPECT_EQ(fs::exists(server.product_file) ? std::optional(read_file(server.product_file)) : std::nullopt,
            product_before);
}

TEST_P(DebianInstallation, WithoutCgiTheRunSaysWhatToRunAndIsUndone) {
  const Shipped& server = GetParam();
  Running running(server, false);
  START_OR_SKIP(running, server);
  make_directory("/srv/tradewell");
  const ProcessResult run = install(into("new", "/tradewell", "/srv/tradewell"));
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find(server.cgi_not_enabled), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_empty("/srv/tradewell"));
  EXPECT_EQ(http_request(80, "GET", "/tradewell/sample/index.html").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Shipped, DebianInstallation, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& shipped) {
                           return std::string(shipped.param.name);
                         });

}  // namespace
