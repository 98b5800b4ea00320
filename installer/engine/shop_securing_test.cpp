// Securing installed shops against a real lighttpd that runs the shop program
// on 127.0.0.1; the server's configuration is the test's own, and the web
// server object only records the guard it is asked for.
#include "installer/engine/shop_securing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "installer/engine/safeguards.h"
#include "installer/port/poll_event_loop.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace installer::engine {
namespace {

// A web server object that stores each guard it is asked for and answers the fixed RootWrite it
// was built with. Every other call returns an empty value, and full_server answers true.
class RecordingServer final : public WebServer {
 public:
  explicit RecordingServer(RootWrite answer) : answer_(std::move(answer)) {}
  RootReading read_cgi_roots() override { return {}; }
  RootReading read_alias_roots() override { return {}; }
  RootWrite add_cgi_root(const std::string&, const std::string&) override { return {}; }
  RootWrite add_alias_root(const std::string&, const std::string&) override { return {}; }
  std::string read_server_user() override { return {}; }
  bool full_server() const override { return true; }
  RootWrite guard_shop(const ShopGuard& guard) override {
    guards.push_back(guard);
    return answer_;
  }
  ConfigSnapshot save_config() override { return {}; }
  RootWrite restore_config(const ConfigSnapshot&) override { return {}; }

  std::vector<ShopGuard> guards;

 private:
  RootWrite answer_;
};

// Extra lighttpd configuration that loads mod_access and denies every URL in which "/db" ends the
// path or is followed by "/". This makes the database folders and tables refused.
constexpr const char* kDenyTables =
    "server.modules += (\"mod_access\")\n"
    "$HTTP[\"url\"] =~ \"/db(/|$)\" { url.access-deny = (\"\") }\n";

// Two shops under htdocs/tw, as an installation leaves them.
struct Installation {
  // site must stay declared before install_dir, because the initializer of install_dir calls
  // site.file.
  ScratchDir site;
  // The shops go under htdocs/tw, below the htdocs that the test's lighttpd serves, so the alias
  // "/tw" reaches them.
  std::string install_dir = site.file("htdocs/tw");

  Installation() {
    for (const char* shop : {"sample", "dbfsample"}) {
      std::filesystem::create_directories(install_dir + "/" + shop + "/db");
      std::filesystem::create_directories(install_dir + "/" + shop + "/config");
      write_file(install_dir + "/" + shop + "/index.html", "<p>shop</p>");
      // Both shops name the same mail server, so the safeguards must list it only once. Each shop
      // names a recipient domain of its own, and both files use CRLF line ends.
      write_file(install_dir + "/" + shop + "/config/shop.conf",
                 "MAIL_SERVER = 127.0.0.1:2525\r\nMAIL_TO = orders@" + std::string(shop) + ".example\r\n");
    }
  }
  InstalledShops shops() const {
    return {install_dir, "/tw", "/cgi-bin/shop", "admin@my-shop.example", "Secret16Letters0", {"sample", "dbfsample"}};
  }
};

// Runs all three steps against a real server, with a guard answer of written and reloaded.
TEST(SecureInstalledShops, GuardsSetsThePasswordAndProvesTheTablesRefused) {
  Installation installation;
  Lighttpd server(installation.site.path(), {{"shop", shop_binary()}}, {}, kDenyTables);
  ASSERT_TRUE(server.ok());
  port::PollEventLoop loop;
  RecordingServer web_server({true, true, ""});

  SecuringOutcome outcome =
      secure_installed_shops(web_server, {loop, "127.0.0.1", std::to_string(server.port()), 10}, installation.shops());

  EXPECT_EQ(outcome.failure, std::nullopt);
  EXPECT_TRUE(outcome.notes.empty());
  // Exactly one guard is asked for, covering the whole installation rather than one guard per
  // shop.
  ASSERT_EQ(web_server.guards.size(), 1u);
  const ShopGuard& guard = web_server.guards[0];
  EXPECT_EQ(guard.install_dir, installation.install_dir);
  EXPECT_EQ(guard.program_url, "/cgi-bin/shop");
  // The merchant's domain comes first, then each shop's domain in shop order.
  EXPECT_EQ(guard.environment,
            (Environment{{"TRADEWELL_DATABASE_ROOT", installation.install_dir},
                         {"TRADEWELL_MAIL_SERVERS", "127.0.0.1:2525"},
                         {"TRADEWELL_MAIL_RECIPIENTS", "my-shop.example, sample.example, dbfsample.example"}}));
  for (const char* shop : {"sample", "dbfsample"}) {
    ShopRequest check;
    // Asks the shop program directly, without the web server, whether the installed password is
    // now set. The two leading empty lines match the shape that shop_command sends.
    check.body = request_body({"", "", installation.install_dir + "/" + shop + "/db", "CHECKPWD", "Secret16Letters0"});
    check.cwd = installation.site.path();
    EXPECT_EQ(answer_text(run_shop_request(check)), "Ok\n") << shop;
  }

  // A second installation with another password keeps the merchant's and says so.
  InstalledShops again = installation.shops();
  // The shops already hold the first password, so both keep it. Each adds one note, and there is
  // no failure.
  again.admin_password = "AnotherPassword1";
  outcome = secure_installed_shops(web_server, {loop, "127.0.0.1", std::to_string(server.port()), 10}, again);
  EXPECT_EQ(outcome.failure, std::nullopt);
  EXPECT_EQ(outcome.notes.size(), 2u);
}

// Each case makes one step fail. In the first two cases the guard answer fails, so no password is
// ever set. In the last case no deny rule is loaded, so the guard passes but the served check
// finds the first shop's folder open.
TEST(SecureInstalledShops, EndsAtTheFirstStepThatFails) {
  struct Case {
    const char* what;
    RootWrite guard_answer;
    const char* extra_config;
    const char* failure;  // a part of the failure's text
  } cases[] = {
      {"guard not written",
       {false, false, "cannot write conf-available/x"},
       kDenyTables,
       "could not be extended to protect the shops: cannot write conf-available/x"},
      {"server not reloaded",
       {true, false, "lighttpd has ended"},
       kDenyTables,
       "did not take on the protection of the shops: lighttpd has ended"},
      {"tables served", {true, true, ""}, "", "does not refuse /tw/sample/db/"},
  };
  for (const Case& c : cases) {
    Installation installation;
    Lighttpd server(installation.site.path(), {{"shop", shop_binary()}}, {}, c.extra_config);
    ASSERT_TRUE(server.ok());
    port::PollEventLoop loop;
    RecordingServer web_server(c.guard_answer);
    SecuringOutcome outcome = secure_installed_shops(web_server, {loop, "127.0.0.1", std::to_string(server.port()), 10},
                                                     installation.shops());
    ASSERT_TRUE(outcome.failure) << c.what;
    EXPECT_NE(outcome.failure->find(c.failure), std::string::npos) << c.what << ": " << *outcome.failure;
  }
}

TEST(SecureInstalledShops, AProgramThatCannotWriteItsDatabaseFails) {
  Installation installation;
  Lighttpd server(installation.site.path(), {{"shop", shop_binary()}}, {}, kDenyTables);
  ASSERT_TRUE(server.ok());
  // Removing dbfsample's db folder lets sample succeed first. The program then cannot write the
  // second shop's database, so the password step fails, and the failure names that folder.
  std::filesystem::remove_all(installation.install_dir + "/dbfsample/db");
  port::PollEventLoop loop;
  RecordingServer web_server({true, true, ""});
  SecuringOutcome outcome =
      secure_installed_shops(web_server, {loop, "127.0.0.1", std::to_string(server.port()), 10}, installation.shops());
  ASSERT_TRUE(outcome.failure);
  // The program's answer, which begins "Could not", is carried into the failure in parentheses.
  EXPECT_NE(outcome.failure->find("dbfsample/db did not take its administrator password (Could not"), std::string::npos)
      << *outcome.failure;
}

}  // namespace
}  // namespace installer::engine
