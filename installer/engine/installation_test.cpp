// The installation engine on its own, without any window: plans carried out
// against a lighttpd of the test's own on loopback, with the real package,
// setup.so and unzip.so; what each step reports, and what is left on the
// disk and in the server.
#include "installer/engine/installation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "installer/engine/served_shop.h"
#include "installer/port/poll_event_loop.h"
#include "tests/support/http_until.h"
#include "tests/support/loopback_port.h"
#include "tests/support/report_listener.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/web_sites.h"

namespace installer::engine {
namespace {

namespace fs = std::filesystem;

// Seconds allowed for each network wait, both the engine's probes and the shop commands sent
// through ServedShop.
constexpr double kProbeWait = 5;
// The plan's administrator password; the first test expects finish to give it to both sample shops
// and checks it with CHECKPWD.
constexpr const char* kPassword = "Plan5Password";

port::SetupEntryPoints setup_library() {
  port::SetupEntryPoints setup;
  // EXPECT rather than ASSERT, because this runs inside a member initializer: a failed load is
  // reported and the engine is still built with whatever entries were filled in.
  EXPECT_TRUE(port::load_setup_library(PACKAGE_DIR, setup));
  return setup;
}

// An engine on a running server, with a plan for this machine ("localhost")
// and the server's port; every status text it sets is kept.
struct EngineRun {
  port::PollEventLoop loop;
  std::vector<std::string> statuses;
  // Declared after loop and statuses on purpose: members are built in declaration order, and the
  // engine keeps a reference to loop and a sink that appends to statuses.
  Installation engine{loop, setup_library(), [this](std::string_view text) { statuses.emplace_back(text); },
                      kProbeWait};
  Plan plan;

  // Fills the plan from the site the test started: its port, its configuration file, and the
  // archive in PACKAGE_DIR.
  explicit EngineRun(const WebSite& site) {
    plan.host = "localhost";
    plan.port = std::to_string(site.port);
    plan.server_config = site.conf;
    plan.merchant_email = "admin@example.com";
    plan.archive = std::string(PACKAGE_DIR) + "/data.tw";
    plan.web_user = "www-data";
    plan.admin_password = kPassword;
  }

  // find_server and read_aliases, both going through.
  void to_aliases() {
    // A failed ASSERT here returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(engine.find_server(plan).done);
    ASSERT_TRUE(engine.read_aliases().done);
  }
  // The existing alias /static and the existing cgi-bin, up to the finish page.
  void to_finish(const std::string& install_dir) {
    ASSERT_NO_FATAL_FAILURE(to_aliases());
    // An existing alias gives no directory of its own, because the server's is taken; the
    // installation directory comes in the last field.
    plan.alias = {false, "/static", "", install_dir};
    const PackageInstalled package = engine.install_package(plan);
    ASSERT_TRUE(package.done) << text_of(package);
    // An existing cgi-bin named by URL alone; its directory is looked up in the server, as the
    // second test checks.
    plan.cgi = {false, "/cgi-bin", ""};
    const ProgramInstalled program = engine.install_program(plan);
    ASSERT_TRUE(program.done) << text_of(program);
  }
  std::string shop_answer(const std::string& database, const std::string& command, const std::string& argument) {
    const ServedShop served{loop, "127.0.0.1", plan.port, kProbeWait};
    // Sends the command to the copied program at the cgi URL + "/shop" over 127.0.0.1. A missing
    // answer becomes "(none)", so a failed expectation shows it as readable text.
    return shop_command(served, plan.cgi.url + "/shop", database, command, {argument}).value_or("(none)");
  }
  static std::string text_of(const StepOutcome& outcome) {
    // Used only to print why a step failed; an outcome with no messages gives "".
    return outcome.messages.empty() ? "" : outcome.messages.front().text;
  }
};

// A directory the web user can reach, for the shop's files.
std::string install_directory(const WebSite& site, const std::string& name) {
  const std::string directory = site.dir.file(name);
  // An existing directory is kept, so the failure cases can each call this with a new name and no
  // clash.
  fs::create_directory(directory);
  ::chmod(directory.c_str(), 0755);
  return directory;
}

// A plan with a new alias and a new cgi-bin, each step checked for its page, its outcome and what
// the server then serves.
TEST(Installation, APlanWithNewRootsIsCarriedOutStepByStep) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  ReportListener report;
  EngineRun run(site);
  run.plan.report = report.endpoint();
  const std::string shop_dir = install_directory(site, "tradewell");
  const std::string shop_cgi = install_directory(site, "tradewell-cgi");

  const ServerFound found = run.engine.find_server(run.plan);
  ASSERT_TRUE(found.done) << EngineRun::text_of(found);
  EXPECT_EQ(found.page, kVerdictPage);
  EXPECT_EQ(found.server.product, probes::ServerProduct::lighttpd);
  // find returning 0 means the first memo line starts with this text; the version that follows is
  // not checked.
  EXPECT_EQ(found.verdict.memo_lines.at(0).find("Setup has determined that lighttpd version "), 0u);
  EXPECT_TRUE(found.messages.empty());

  const AliasesRead aliases = run.engine.read_aliases();
  ASSERT_TRUE(aliases.done);
  EXPECT_EQ(aliases.page, kAliasPage);
  std::vector<std::string> listed;
  for (const Root& root : aliases.roots) listed.push_back(root.url + (root.usable ? " YES" : " NO"));
  // Lists the roots with their usability; the vector fixes both which roots come back and in what
  // order.
  EXPECT_EQ(listed, (std::vector<std::string>{"/ YES", "/cgi-bin NO", "/static YES"}));

  // The trailing '/' on the URL is here to check that the URL is settled to "/tradewell".
  run.plan.alias = {true, "/tradewell/", shop_dir, ""};
  const PackageInstalled package = run.engine.install_package(run.plan);
  ASSERT_TRUE(package.done) << EngineRun::text_of(package);
  EXPECT_EQ(package.page, kCgiPage);
  EXPECT_EQ(run.plan.alias.url, "/tradewell");      // settled: one trailing "/" goes
  EXPECT_EQ(run.plan.alias.install_dir, shop_dir);  // a new alias is the installation directory
  EXPECT_TRUE(package.cgi_bins_read);
  ASSERT_EQ(package.cgi_bins.size(), 1u);
  EXPECT_EQ(package.cgi_bins[0].url, "/cgi-bin");
  EXPECT_EQ(package.server_user, "www-data");
  // Getting 200 for the unpacked configuration at the new alias shows the server took the new
  // alias.
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/config/shop.conf", 200).status, 200);

  // The spaces and the trailing '/' are meant to be settled away: " /shopcgi/ " becomes "/shopcgi"
  // and the directory loses its space, as the next checks show.
  run.plan.cgi = {true, " /shopcgi/ ", shop_cgi + " "};
  const ProgramInstalled program = run.engine.install_program(run.plan);
  ASSERT_TRUE(program.done) << EngineRun::text_of(program);
  EXPECT_EQ(program.page, kFinishPage);
  EXPECT_EQ(run.plan.cgi.url, "/shopcgi");
  EXPECT_EQ(run.plan.cgi.directory, shop_cgi);
  const std::string site_url = "http://localhost:" + run.plan.port + "/tradewell";
  EXPECT_EQ(program.finish_text, "After finishing installation point your browser to " + site_url +
                                     "/sample/index.html or " + site_url +
                                     "/dbfsample/index.html for test your installation The administrator "
                                     "password of the sample shops is " +
                                     kPassword + " (a shop that already has one keeps its own).");

  const StepOutcome finished = run.engine.finish(run.plan);
  EXPECT_TRUE(finished.done);
  // Success ends the run, so run_over is true as well as done.
  EXPECT_TRUE(finished.run_over);
  ASSERT_EQ(finished.messages.size(), 1u);
  EXPECT_EQ(finished.messages[0], (Message{"Installation successfully finished.", MessageKind::information}));
  for (const char* shop : {"sample", "dbfsample"}) {
    const std::string database = shop_dir + "/" + shop + "/db";
    // The shop accepts the plan's password and refuses an empty one.
    EXPECT_EQ(run.shop_answer(database, "CHECKPWD", kPassword), "Ok") << shop;
    EXPECT_EQ(run.shop_answer(database, "CHECKPWD", ""), "Illegal password") << shop;
    // A 403 for a shop's table shows the "Protecting the shops' databases" step took effect on the
    // server.
    EXPECT_EQ(http_get_until(site.port, "/tradewell/" + std::string(shop) + "/db/user.dbf", 403).status, 403);
  }
  // The committed journal leaves no file of its own behind in the installation directory.
  EXPECT_FALSE(fs::exists(shop_dir + "/.tradewell-journal"));
  // The report starts with the host, the merchant's email and the server's name, each line ending
  // in CRLF.
  EXPECT_EQ(report.receive().find("Host: localhost\r\nAdmin email: admin@example.com\r\nWeb server: lighttpd/"), 0u);

  // The status texts, in the order the steps set them, empty ones clearing the bar.
  const std::vector<std::string> expected_statuses = {"Verifying computer name..",
                                                      "Detecting type of the WWW server istalled on this computer..",
                                                      "",
                                                      "Retrieving web server's aliases information..",
                                                      "",
                                                      "Extracting Velcora Tradewell..",
                                                      "Tradewell is extracted successfully",
                                                      "Retrieving Cgi-bin information..",
                                                      "Retrieving web-server's user information..",
                                                      "",
                                                      "Creating cgi-bin..",
                                                      "",
                                                      "Protecting the shops' databases..",
                                                      ""};
  // Empty texts clear the status bar between steps, so they are part of the expected order too.
  EXPECT_EQ(run.statuses, expected_statuses);
}

// Existing roots may be named by their URL alone, as an answers file does:
// the directories are the server's.
TEST(Installation, ExistingRootsAreFoundByTheirUrl) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  EngineRun run(site);
  ASSERT_NO_FATAL_FAILURE(run.to_aliases());
  // The existing alias's install_dir is the static directory itself, while its directory field is
  // left empty for the engine to fill.
  run.plan.alias = {false, "/static", "", site.static_dir};
  ASSERT_TRUE(run.engine.install_package(run.plan).done);
  // The alias's directory was taken from the server, since the plan named only the URL.
  EXPECT_EQ(run.plan.alias.directory, site.static_dir);
  run.plan.cgi = {false, "/cgi-bin", ""};
  ASSERT_TRUE(run.engine.install_program(run.plan).done);
  // Likewise the cgi-bin's directory, where the program is then found.
  EXPECT_EQ(run.plan.cgi.directory, site.cgi_bin);
  EXPECT_TRUE(fs::exists(site.cgi_bin + "/shop"));
}

// Abandoned at the finish page, after a new alias was written, the package
// unpacked and the program copied: the disk and the server are as they were.
TEST(Installation, AnAbandonedRunLeavesTheServerAndTheDiskAsTheyWere) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  EngineRun run(site);
  const std::string shop_dir = install_directory(site, "tradewell");
  ASSERT_NO_FATAL_FAILURE(run.to_aliases());
  run.plan.alias = {true, "/tradewell", shop_dir, ""};
  ASSERT_TRUE(run.engine.install_package(run.plan).done);
  run.plan.cgi = {false, "/cgi-bin", ""};
  ASSERT_TRUE(run.engine.install_program(run.plan).done);
  ASSERT_TRUE(fs::exists(site.cgi_bin + "/shop"));
  // The new alias was written as this file under conf-available, which the test expects to be gone
  // again after abandon.
  ASSERT_TRUE(fs::exists(site.dir.file("conf-available/50-tradewell.conf")));

  // nullopt from abandon means nothing was left undone, so no message box is needed.
  EXPECT_EQ(run.engine.abandon(), std::nullopt);
  EXPECT_TRUE(fs::is_empty(shop_dir));
  EXPECT_FALSE(fs::exists(site.cgi_bin + "/shop"));
  EXPECT_FALSE(fs::exists(site.dir.file("conf-available/50-tradewell.conf")));
  // The enabled entry goes along with the available file.
  EXPECT_FALSE(fs::exists(site.dir.file("conf-enabled/50-tradewell.conf")));
  // A 404 for the shop's page shows the server took the restored configuration.
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/index.html", 404).status, 404);
}

// A failing step names its message, the kind of its box and the page to go
// back to; the run goes on from there.
TEST(Installation, AFailingStepSaysWhatAndWhereToGoBack) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  struct Case {
    const char* what;
    std::function<StepOutcome(EngineRun&, const std::string& install_dir)> act;
    std::function<std::string(const EngineRun&, const std::string& install_dir)> text;
    MessageKind kind;
    // The page the failing step was on; page below is the one the user is sent back to.
    int step;
    int page;
    // Only the last case sets this, to check that the copied program is taken out of cgi-bin when
    // the server does not run it.
    bool program_removed = false;
  };
  // Wraps a constant text in the signature of the text field.
  const auto fixed = [](std::string text) { return [text](const EngineRun&, const std::string&) { return text; }; };
  const Case cases[] = {
      {"no server on the port",
       [](EngineRun& run, const std::string&) {
         // A port with nothing listening, so that find_server finds no server there.
         run.plan.port = std::to_string(free_loopback_port());
         return StepOutcome(run.engine.find_server(run.plan));
       },
       [](const EngineRun& run, const std::string&) {
         return "No web servers runned on port " + run.plan.port + "\n\rTry another port";
       },
       MessageKind::error, kParametersPage, kParametersPage},
      {"a new alias that collides with an existing root",
       [](EngineRun& run, const std::string& install_dir) {
         run.to_aliases();
         // "/STATIC" differs from the existing /static only in case, and is still expected to
         // collide.
         run.plan.alias = {true, "/STATIC", install_dir, ""};
         return StepOutcome(run.engine.install_package(run.plan));
       },
       fixed("Alias with your URL or path already exists"), MessageKind::error, kAliasPage, kAliasPage},
      {"an unknown web user",
       [](EngineRun& run, const std::string& install_dir) {
         run.to_aliases();
         run.plan.alias = {false, "/static", "", install_dir};
         // The result is not checked; the case relies on this step succeeding so that the next one
         // can fail.
         run.engine.install_package(run.plan);
         run.plan.cgi = {false, "/cgi-bin", ""};
         // The web user is changed only after the package is in, so the failure falls on the
         // program step.
         run.plan.web_user = "no-such-user-tw";
         return StepOutcome(run.engine.install_program(run.plan));
       },
       fixed("User not found: no-such-user-tw"), MessageKind::error, kCgiPage, kCgiPage},
      {"the unpacked program is gone",
       [](EngineRun& run, const std::string& install_dir) {
         run.to_aliases();
         run.plan.alias = {false, "/static", "", install_dir};
         run.engine.install_package(run.plan);
         // Removing the unpacked program before copying sends the user back to the alias page to
         // unpack again.
         fs::remove(install_dir + "/cgi/shop");
         run.plan.cgi = {false, "/cgi-bin", ""};
         return StepOutcome(run.engine.install_program(run.plan));
       },
       [](const EngineRun&, const std::string& install_dir) {
         return "Can't find file " + install_dir + "/cgi/shop\n\rUnpack again, please..";
       },
       MessageKind::error, kAliasPage, kAliasPage},
      {"a configuration without its keys",
       [](EngineRun& run, const std::string& install_dir) {
         run.to_finish(install_dir);
         // Overwriting the configuration with a line lacking the keys the run rewrites: the
         // failure is on the finish step, but the user goes back to the cgi page.
         write_file(install_dir + "/sample/config/shop.conf", "TITLE = shop\n");
         return run.engine.finish(run.plan);
       },
       fixed("Bad config"), MessageKind::error, kFinishPage, kCgiPage},
      {"the rights cannot be granted",
       [](EngineRun& run, const std::string& install_dir) {
         run.to_finish(install_dir);
         // A user that does not exist makes granting rights fail at finish; the box kind is
         // error_ok and the user stays on the finish page.
         run.plan.web_user = "no-such-user-tw";
         return run.engine.finish(run.plan);
       },
       [](const EngineRun&, const std::string& install_dir) {
         return "Tradewell setup program can't set read/write permissions for your web-server user "
                "(no-such-user-tw) to\n\r" +
                install_dir + "/sample/db or/and " + install_dir +
                "/dbfsample/db directories.\n\rPlease, set permissions manually.";
       },
       MessageKind::error_ok, kFinishPage, kFinishPage},
      {"the server does not run the program",
       [&site](EngineRun& run, const std::string& install_dir) {
         run.to_finish(install_dir);
         // Replaces the copied program with a script whose answer the finish check does not
         // accept, so the cgi-bin is judged not working.
         write_file(site.cgi_bin + "/shop", "#!/bin/sh\nprintf 'Content-Type: text/html\\r\\n\\r\\nnothing'\n");
         return run.engine.finish(run.plan);
       },
       fixed("Your cgi-bin doesn't work. Probably you need set\n\rexecute permissions to cgi-bin directory"),
       MessageKind::error, kCgiPage, kCgiPage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own directory named by its index, for example install-0 for the first
    // case.
    const std::string install_dir = install_directory(site, "install-" + std::to_string(&c - cases));
    // Clears any copy of the program left in cgi-bin, so each case starts without one.
    fs::remove(site.cgi_bin + "/shop");
    // A new engine for each case, so no journal or server state carries over between cases.
    EngineRun run(site);
    const StepOutcome outcome = c.act(run, install_dir);
    EXPECT_FALSE(outcome.done);
    // The step fails but the run goes on, so the user can return to the page and try again.
    EXPECT_FALSE(outcome.run_over);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, c.text(run, install_dir));
    EXPECT_EQ(outcome.messages[0].kind, c.kind);
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.page, c.page);
    if (c.program_removed) {
      EXPECT_FALSE(fs::exists(site.cgi_bin + "/shop"));
    }
    EXPECT_EQ(run.engine.abandon(), std::nullopt);
    // Abandoning after the failure undoes whatever the case had already installed.
    EXPECT_TRUE(fs::is_empty(install_dir)) << "undone";
  }
}

// Without the package archive the run cannot go on: it says so and is undone.
TEST(Installation, AMissingArchiveEndsTheRunUndone) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  EngineRun run(site);
  const std::string shop_dir = install_directory(site, "tradewell");
  // A file the test never writes, so the archive cannot be found.
  run.plan.archive = site.dir.file("data.tw");
  ASSERT_NO_FATAL_FAILURE(run.to_aliases());
  run.plan.alias = {true, "/tradewell", shop_dir, ""};
  const PackageInstalled outcome = run.engine.install_package(run.plan);
  EXPECT_FALSE(outcome.done);
  // Unlike the cases above, this failure ends the run.
  EXPECT_TRUE(outcome.run_over);
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].text, "Can't find file " + run.plan.archive + "\n\rRun setup again, please..");
  // The alias written before unpacking is taken back along with everything else.
  EXPECT_FALSE(fs::exists(site.dir.file("conf-available/50-tradewell.conf")));
  EXPECT_TRUE(fs::is_empty(shop_dir));
}

TEST(Installation, AnUnknownServerIsOnlyUnpacked) {
  // server.tag changes the name lighttpd gives in its Server header, so the probe finds no known
  // product.
  LighttpdSite site("server.tag = \"Caddy\"\n");
  ASSERT_TRUE(site.up);
  ReportListener report;
  EngineRun run(site);
  run.plan.report = report.endpoint();
  const ServerFound found = run.engine.find_server(run.plan);
  ASSERT_TRUE(found.done);
  EXPECT_TRUE(found.server.unknown);
  // For an unknown server only the unpacking is left, so the next button reads Finish.
  EXPECT_EQ(found.verdict.next_caption, "Finish");

  const StepOutcome without = run.engine.unpack_only(run.plan);
  EXPECT_FALSE(without.done);
  ASSERT_EQ(without.messages.size(), 1u);
  EXPECT_EQ(without.messages[0].text, "Select directory for extracting Tradewell before extracting, please..");
  // Without an extract directory, unpack_only refuses and stays on the verdict page.
  EXPECT_EQ(without.step, kVerdictPage);

  run.plan.extract_dir = install_directory(site, "unpacked");
  const StepOutcome unpacked = run.engine.unpack_only(run.plan);
  EXPECT_TRUE(unpacked.done);
  // Unpacking alone ends the run with no message.
  EXPECT_TRUE(unpacked.run_over);
  EXPECT_TRUE(unpacked.messages.empty());
  EXPECT_TRUE(fs::exists(run.plan.extract_dir + "/cgi/shop"));
  // A file in a shop's db directory is present, so the unpacking wrote these entries too.
  EXPECT_TRUE(fs::exists(run.plan.extract_dir + "/dbfsample/db/items.dbf"));
  // The report is still sent, starting with the host line.
  EXPECT_EQ(report.receive().find("Host: localhost\r\n"), 0u);
}

}  // namespace
}  // namespace installer::engine
