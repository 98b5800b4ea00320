// The wizard with its page operations over the real engine, headless, against a lighttpd of
// its own on loopback: real probes, the real package, setup.so and unzip.so.
#include "installer/wizard/engine_steps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "installer/engine/options.h"
#include "installer/forms/headless_backend.h"
#include "installer/package/package_archive.h"
#include "installer/port/poll_event_loop.h"
#include "installer/test_doubles/fixed_machine.h"
#include "installer/wizard/wizard.h"
#include "tests/support/http_until.h"
#include "tests/support/process.h"
#include "tests/support/report_listener.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/shop_runner.h"
#include "tests/support/web_sites.h"

namespace installer::wizard {
namespace {

namespace fs = std::filesystem;
using engine::InstallOptions;
using forms::ButtonSet;
using forms::Icon;

// Seconds put into every run's InstallOptions::probe_wait_seconds by WizardRun::with_wait, so the
// probes of each test use this value whatever the caller's options hold.
constexpr double kProbeWait = 5;

// The installer's directory: setup.so and data.tw beside the program, as the
// package lays them out (links to the built ones).
struct PackageDir {
  // A fresh scratch directory per PackageDir, so each wizard run, including each failure case,
  // gets its own program directory.
  ScratchDir dir;
  // Passing false leaves data.tw out; the "missing archive" failure case relies on this to reach
  // the error that ends the wizard with status 1.
  explicit PackageDir(bool with_archive = true) {
    ::chmod(dir.path().c_str(), 0755);
    // Links, not copies, so every run points at the built setup.so; the link is made at the path
    // returned by dir.file("setup.so").
    fs::create_symlink(std::string(PACKAGE_DIR) + "/setup.so", dir.file("setup.so"));
    if (with_archive) fs::create_symlink(std::string(PACKAGE_DIR) + "/data.tw", dir.file("data.tw"));
  }
  // Only a path: the constructor creates no file named "installer". The wizard is handed this
  // path, and the "missing archive" case expects the message to name data.tw in this same
  // directory.
  std::string program() const { return dir.file("installer"); }
};

// Every entry that the package archive lists is in `directory`.
void expect_unpacked(const std::string& directory) {
  // Opens the built archive itself, not the links, so the list of expected entries does not depend
  // on any PackageDir.
  PackageArchive archive;
  // open returns a false value on success here; a true result stops the helper before any entry is
  // checked.
  ASSERT_FALSE(archive.open(std::string(PACKAGE_DIR) + "/data.tw"));
  // Guards against passing with nothing checked: with an empty entry list the loop below would
  // prove nothing.
  ASSERT_FALSE(archive.entries().empty());
  // symlink_status, not status, so an entry unpacked as a symbolic link counts as present even
  // when its target does not resolve.
  for (const unzip::Entry& entry : archive.entries())
    EXPECT_TRUE(fs::exists(fs::symlink_status(directory + "/" + entry.name))) << entry.name;
}

// One run of the wizard: this machine is "localhost" on 127.0.0.1.
struct WizardRun {
  // Members are built in declaration order: the loop before the headless backend that takes it,
  // and steps and machine before the wizard that is given them. Reordering these fields would hand
  // the wizard members that are not yet constructed.
  port::PollEventLoop loop;
  forms::HeadlessBackend ui{loop};
  test_doubles::FixedMachine machine;
  EngineSteps steps;
  Wizard wizard;

  // The machine's host and name tables are filled in before show(), so anything show() or a later
  // page reads about this host sees localhost on 127.0.0.1.
  WizardRun(const PackageDir& package, InstallOptions options)
      : steps(with_wait(std::move(options))), wizard(ui, machine, steps, package.program()) {
    machine.host = "localhost";
    machine.addresses = {{"localhost", {"127.0.0.1"}}};
    machine.names = {{"127.0.0.1", "localhost"}};
    wizard.show();
  }
  static InstallOptions with_wait(InstallOptions options) {
    options.probe_wait_seconds = kProbeWait;
    return options;
  }

  MainForm& m() { return wizard.form(); }
  wizard::WizardState& s() { return wizard.state(); }
  // Presses Next through the backend, the same path a user's click takes, and returns whatever
  // press reports.
  bool next() { return ui.press(m().next_button); }
  // Index of the one visible page, or -1 when none is visible; a second visible page records a
  // test failure but the scan goes on, and the last visible index is returned.
  int page() {
    int shown = -1;
    for (std::size_t i = 0; i < m().pages.size(); ++i) {
      if (m().pages[i]->visible) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = static_cast<int>(i);
      }
    }
    return shown;
  }
  // Text of the newest message box, or an empty string when none was shown; tests stream it after
  // a failed page check so the failure shows why the wizard stayed.
  std::string last_box() const { return ui.boxes().empty() ? "" : ui.boxes().back().text; }
  // True only when Next, Back and Cancel are all enabled; the failure cases use it to check that
  // an error leaves the wizard usable.
  bool buttons_enabled() { return m().next_button.enabled && m().back_button.enabled && m().cancel_button.enabled; }
  // Row of `item` in the list, or -1 when it is absent; pick(-1) is then expected to return false,
  // which fails the ASSERT_TRUE around it.
  int row_of(const forms::ListChoice& list, const std::string& item) {
    for (std::size_t i = 0; i < list.items().size(); ++i)
      if (list.items()[i] == item) return static_cast<int>(i);
    return -1;
  }

  // Page 1 -> 2 -> 3 on the server at `port`.
  void to_alias_page(int port) {
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 1);
    // The email goes through ui.type like typed input, while the port is set directly with
    // set_text.
    ui.type(m().email_edit, "admin@example.com");
    m().port_edit.set_text(std::to_string(port));
    ASSERT_TRUE(next());
    // Leaving page 1 runs the server probe on `port`; when it fails, the wizard stays on page 1
    // and the message box text is printed.
    ASSERT_EQ(page(), 2) << last_box();
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 3) << last_box();
  }
  // Page 3 -> 4 with the existing alias /static, unpacking into `install_dir`.
  void to_cgi_page(int port, const std::string& install_dir) {
    to_alias_page(port);
    // Picks the row by its text rather than by a fixed index, because the row order depends on the
    // server's configuration.
    ASSERT_TRUE(ui.pick(m().alias_url_combo, row_of(m().alias_url_combo, "/static")));
    // Set after the pick, because picking an alias fills install_dir_edit with its directory (the
    // first test checks this for /static); this overrides it.
    m().install_dir_edit.set_text(install_dir);
    // Leaving page 3 unpacks the package into install_dir.
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 4) << last_box();
  }
  // Page 4 -> 5 with the existing cgi-bin.
  void to_finish_page(int port, const std::string& install_dir) {
    to_cgi_page(port, install_dir);
    // Leaving page 4 with the existing cgi-bin selected copies the shop program there.
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 5) << last_box();
  }
};

// Returns the whole line of `text` that starts with `key`, up to but not including its '\r', or ""
// when no such line exists. For "A = 1\r\nCGISCRIPT = /x\r\n" and key "CGISCRIPT", "\nCGISCRIPT"
// is found at 6 and the result is "CGISCRIPT = /x".
std::string line_of(const std::string& text, const std::string& key) {
  // Searching for "\n" + key keeps a key from matching inside a longer name or in the middle of a
  // line.
  const std::size_t at = text.find("\n" + key);
  // The first line has no newline before it, so a key at the start of the text is checked
  // separately. A line with no '\r' runs to the end of the text, because substr takes the npos
  // length as "the rest".
  if (at == std::string::npos) return text.starts_with(key) ? text.substr(0, text.find('\r')) : "";
  // The length is the next '\r' minus the line's start (at + 1); when there is no '\r', npos makes
  // substr take the remainder.
  return text.substr(at + 1, text.find('\r', at + 1) - at - 1);
}

TEST(EngineSteps, ExistingAliasAndCgiBinFromPageOneToFinish) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  PackageDir package;
  ReportListener report;
  InstallOptions options;
  options.server_config = site.conf;
  // The report endpoint points the install report at this listener; the datagram is read at the
  // end of the test.
  options.report = report.endpoint();
  WizardRun run(package, options);

  ASSERT_NO_FATAL_FAILURE(run.to_alias_page(site.port));
  // The first line of the verdict must begin with the fixed phrase (position 0) and name the
  // detected lighttpd.
  EXPECT_EQ(run.m().verdict_memo.lines.at(0).find("Setup has determined that "), 0u)
      << run.m().verdict_memo.lines.at(0);
  EXPECT_NE(run.m().verdict_memo.lines.at(0).find("lighttpd"), std::string::npos);
  EXPECT_EQ(run.m().alias_url_combo.items(), (std::vector<std::string>{"/", "/cgi-bin", "/static"}));
  // One flag per row of alias_url_combo: /cgi-bin is listed but marked unusable for installing,
  // while / and /static are usable.
  EXPECT_EQ(run.s().alias_usable, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(run.buttons_enabled());

  // Row 2 is /static in the order checked above; picking it must fill the install directory with
  // the site's static directory.
  ASSERT_TRUE(run.ui.pick(run.m().alias_url_combo, 2));
  EXPECT_EQ(run.m().install_dir_edit.text(), site.static_dir);
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 4) << run.last_box();
  // The unpacking happens on leaving page 3, so the program is already in place when page 4
  // appears.
  EXPECT_TRUE(file_exists(site.static_dir + "/cgi/shop"));
  expect_unpacked(site.static_dir);
  EXPECT_EQ(run.m().cgi_url_combo.items(), (std::vector<std::string>{"/cgi-bin"}));
  // The only cgi-bin offered is the site's own; its directory shows up as the single row of
  // cgi_dir_combo.
  EXPECT_EQ(run.m().cgi_dir_combo.items(), (std::vector<std::string>{site.cgi_bin}));
  EXPECT_TRUE(run.m().existing_cgi_panel.visible);
  // The web user is filled in with www-data; this is also the user the ACL check below expects.
  EXPECT_EQ(run.m().web_user_edit.text(), "www-data");

  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 5) << run.last_box();
  EXPECT_EQ(run.m().next_button.caption, "Finish");
  // The finish address uses the port as shown in the edit box, plus the alias URL.
  const std::string address = "http://localhost:" + run.m().port_edit.text() + "/static";
  const std::string caption = run.m().finish_address_label.caption;
  const std::string address_text = "After finishing installation point your browser to " + address +
                                   "/sample/index.html or " + address +
                                   "/dbfsample/index.html for test your installation ";
  const std::string password_text = "The administrator password of the sample shops is ";
  // The caption is fixed text, a 16-character password, then a fixed tail. The prefix is checked
  // first, then the 16 characters after it are taken as the password and the rest must equal the
  // tail exactly.
  ASSERT_EQ(caption.substr(0, address_text.size() + password_text.size()), address_text + password_text);
  const std::string password = caption.substr(address_text.size() + password_text.size(), 16);
  EXPECT_EQ(caption.substr(address_text.size() + password_text.size() + 16),
            " (a shop that already has one keeps its own).");
  struct stat copied {};
  ASSERT_EQ(::stat((site.cgi_bin + "/shop").c_str(), &copied), 0);
  // The copied program must carry mode 0755 exactly, so that the web server can execute it.
  EXPECT_EQ(copied.st_mode & 0777, 0755u);

  ASSERT_TRUE(run.next());
  // Finish on page 5 ends the wizard with status 0; the last box is printed if it did not.
  ASSERT_EQ(run.ui.exit_status(), 0) << run.last_box();
  ASSERT_FALSE(run.ui.boxes().empty());
  EXPECT_EQ(run.ui.boxes().back().text, "Installation successfully finished.");
  EXPECT_EQ(run.ui.boxes().back().icon, Icon::information);
  EXPECT_EQ(run.ui.boxes().back().buttons, ButtonSet::ok);
  // Both sample shops get the same checks: rewritten config keys, an ACL for the web user, the
  // password shown, and a database that is not served.
  for (const char* shop : {"sample", "dbfsample"}) {
    const std::string conf = read_file(site.static_dir + "/" + shop + "/config/shop.conf");
    // CGISCRIPT points at the existing cgi-bin URL plus the program name, and DATABASE at the
    // shop's own db directory under the install directory.
    EXPECT_EQ(line_of(conf, "CGISCRIPT"), "CGISCRIPT = /cgi-bin/shop") << shop;
    EXPECT_EQ(line_of(conf, "DATABASE"), "DATABASE = " + site.static_dir + "/" + shop + "/db") << shop;
    // getfacl with -p keeps absolute paths and -c omits the comment header, so the output holds
    // only ACL entries to search.
    const std::string acl =
        run_process({{"/usr/bin/getfacl", "-p", "-c", site.static_dir + "/" + shop + "/db"}, inherited_environment()})
            .out;
    EXPECT_NE(acl.find("user:www-data:rwx"), std::string::npos) << acl;
    // The shop took the password shown on the finish page, and its tables are not served.
    const std::string database = site.static_dir + "/" + shop + "/db";
    // The password taken from the finish page must be accepted, and an empty one refused; each
    // pair holds the typed password and the exact answer the shop program returns.
    for (const auto& [typed, answer] : {std::pair{password, "Ok\n"}, std::pair{std::string(), "Illegal password\n"}}) {
      ShopRequest check;
      // Runs the installed shop program directly, from the site's directory, with a CHECKPWD
      // request against this shop's database.
      check.body = request_body({"", "", database, "CHECKPWD", typed});
      check.cwd = site.dir.path();
      EXPECT_EQ(answer_text(run_shop_request(check)), answer) << shop << " " << typed;
    }
    EXPECT_TRUE(file_exists(database + "/user.dbf")) << shop;
    // The table file exists on disk but a request for it must get 403; http_get_until is given 403
    // as the status to wait for.
    EXPECT_EQ(http_get_until(site.port, "/static/" + std::string(shop) + "/db/user.dbf", 403).status, 403);
  }
  const std::string datagram = report.receive();
  // The report is a fixed 256-byte datagram whose text begins with the host, the admin email and
  // the lighttpd server line.
  ASSERT_EQ(datagram.size(), 256u);
  EXPECT_EQ(datagram.find("Host: localhost\r\nAdmin email: admin@example.com\r\nWeb server: lighttpd/"), 0u);
}

TEST(EngineSteps, NewAliasAndCgiBinAreWrittenServedAndVerified) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  PackageDir package;
  InstallOptions options;
  options.server_config = site.conf;
  WizardRun run(package, options);
  // Both directories live inside the site's scratch directory and get mode 0755, so the server can
  // serve the new alias and run the new cgi-bin.
  const std::string shop_dir = site.dir.file("tradewell");
  const std::string shop_cgi = site.dir.file("tradewell-cgi");
  fs::create_directory(shop_dir);
  fs::create_directory(shop_cgi);
  ::chmod(shop_dir.c_str(), 0755);
  ::chmod(shop_cgi.c_str(), 0755);

  ASSERT_NO_FATAL_FAILURE(run.to_alias_page(site.port));
  ASSERT_TRUE(run.ui.press(run.m().new_alias_radio));
  EXPECT_TRUE(run.m().new_alias_panel.visible);
  // The URL is typed with a trailing slash; the plan must keep it as "/tradewell", without the
  // slash.
  ASSERT_TRUE(run.ui.type(run.m().new_alias_url_edit, "/tradewell/"));
  run.m().new_alias_dir_edit.set_text(shop_dir);
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 4) << run.last_box();
  EXPECT_EQ(run.steps.plan().alias.url, "/tradewell");
  // Leaving page 3 with a new alias still unpacks into the new directory.
  EXPECT_TRUE(file_exists(shop_dir + "/cgi/shop"));

  ASSERT_TRUE(run.ui.press(run.m().new_cgi_radio));
  EXPECT_TRUE(run.m().new_cgi_panel.visible);
  run.m().new_cgi_dir_edit.set_text(shop_cgi);
  ASSERT_TRUE(run.ui.type(run.m().new_cgi_url_edit, "/shopcgi"));
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 5) << run.last_box();
  // Leaving page 4 with a new cgi-bin copies the program into the new directory.
  EXPECT_TRUE(file_exists(shop_cgi + "/shop"));

  // The reload is graceful: wait until the new roots are served.
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/config/shop.conf", 200).status, 200);
  // The db directory under the new alias must answer 403, so the new configuration also blocks the
  // shop tables.
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/db/", 403).status, 403);
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.ui.exit_status(), 0) << run.last_box();
  const std::string conf = read_file(shop_dir + "/dbfsample/config/shop.conf");
  // The new cgi-bin URL ends up in every shop config; here it is checked in dbfsample.
  EXPECT_EQ(line_of(conf, "CGISCRIPT"), "CGISCRIPT = /shopcgi/shop");
  EXPECT_EQ(line_of(conf, "DATABASE"), "DATABASE = " + shop_dir + "/dbfsample/db");
}

// The server's own configuration file can no longer be written: a file
// stands where its directory was.
void break_configuration(const LighttpdSite& site) {
  // Replaces the server's conf-available directory with an empty regular file, so writing any file
  // below it fails. When the path is already a file, as on the second of the two cases that call
  // this, nothing changes.
  const std::string available = site.dir.file("conf-available");
  if (fs::is_directory(available)) {
    fs::remove_all(available);
    write_file(available, "");
  }
}

// The failure branches of the installing steps. Each case starts a fresh
// wizard on the running server, goes to its page, prepares the fault, presses
// Next and reads the message, its icon and buttons, the page and the step.
TEST(EngineSteps, FailuresShowTheirMessageAndKeepTheWizardUsable) {
  LighttpdSite site;
  ASSERT_TRUE(site.up);
  // The locked tree has mode 0700, so only its owner can enter it; the "rights refused" case
  // installs under it so the web user cannot reach the db directories.
  const std::string locked = site.dir.file("locked");
  fs::create_directories(locked + "/shop");
  ::chmod(locked.c_str(), 0700);
  const std::string read_only = site.dir.file("read-only");
  fs::create_directory(read_only);
  TmpfsMount mount(read_only, "size=1m");
  // A read-only tmpfs gives a directory that cannot be written to whatever the process's
  // privileges; when mounting fails, the case that needs it is reported and skipped.
  const bool read_only_mounted = mount.mounted() && mount.make_read_only();

  struct Case {
    const char* what;
    // page_after and step_after are the visible page index and the wizard's step after Next; the
    // two differ for the configuration cases, which show page 4 with step 5.
    int page;  // 3, 4 or 5: where the fault is prepared before Next
    std::function<void(WizardRun&, const std::string& install_dir)> prepare;
    std::function<std::string(const std::string& install_dir)> message;
    Icon icon;
    ButtonSet buttons;
    int page_after;
    int step_after;
    bool archive = true;
    // Set only when the fault must end the wizard; nullopt means the wizard keeps running and its
    // page and step are checked.
    std::optional<int> exit_status = std::nullopt;
  };
  // Builds a prepare step that switches to a new alias; an empty directory means "use this case's
  // install directory".
  const auto new_alias = [](const std::string& url, std::string directory) {
    return [url, directory](WizardRun& run, const std::string& install_dir) {
      run.ui.press(run.m().new_alias_radio);
      run.ui.type(run.m().new_alias_url_edit, url);
      run.m().new_alias_dir_edit.set_text(directory.empty() ? install_dir : directory);
    };
  };
  const auto new_cgi = [](const std::string& url, const std::string& directory) {
    return [url, directory](WizardRun& run, const std::string&) {
      run.ui.press(run.m().new_cgi_radio);
      run.ui.type(run.m().new_cgi_url_edit, url);
      run.m().new_cgi_dir_edit.set_text(directory);
    };
  };
  // Wraps a fixed message as the message function, which ignores the install directory.
  const auto text = [](std::string fixed) { return [fixed](const std::string&) { return fixed; }; };
  // Replaces the copied shop program with a shell CGI script that prints a header and the given
  // page, so page 5's test request receives exactly that page.
  const auto replace_program = [&site](const std::string& page) {
    return [&site, page](WizardRun&, const std::string&) {
      write_file(site.cgi_bin + "/shop", "#!/bin/sh\nprintf 'Content-Type: text/html\\r\\n\\r\\n" + page + "'\n");
      ::chmod((site.cgi_bin + "/shop").c_str(), 0755);
    };
  };
  // Expected text for the three malformed alias URLs: no leading slash, two levels, or a blank.
  const std::string invalid_alias = "Invalid alias URL value, it should looks like '/tradewell'";
  // A path that is never created, used for the "not exists" messages.
  const std::string missing = site.dir.file("missing");

  // Cases run in order on one server. The "server unreachable" case stops it and the loop restarts
  // it; the last two break the configuration for good, so they must stay at the end.
  const Case cases[] = {
      {"alias without a slash", 3, new_alias("shop2", ""), text(invalid_alias), Icon::error, ButtonSet::cancel, 3, 3},
      {"alias two levels deep", 3, new_alias("/a/b", ""), text(invalid_alias), Icon::error, ButtonSet::cancel, 3, 3},
      {"alias with a blank", 3, new_alias("/my shop", ""), text(invalid_alias), Icon::error, ButtonSet::cancel, 3, 3},
      {"existing alias URL in other case", 3, new_alias("/STATIC", ""),
       text("Alias with your URL or path already exists"), Icon::error, ButtonSet::cancel, 3, 3},
      {"existing alias directory", 3, new_alias("/other", site.cgi_bin),
       text("Alias with your URL or path already exists"), Icon::error, ButtonSet::cancel, 3, 3},
      {"missing archive", 3, [](WizardRun&, const std::string&) {}, [](const std::string&) { return std::string(); },
       Icon::error, ButtonSet::cancel, 3, 4, false, 1},
      {"missing install directory", 3,
       [&missing](WizardRun& run, const std::string&) { run.m().install_dir_edit.set_text(missing); },
       [&missing](const std::string&) { return "Directory " + missing + " not exists."; }, Icon::error,
       ButtonSet::cancel, 3, 3},
      {"unwritable install directory", 3,
       [&read_only](WizardRun& run, const std::string&) { run.m().install_dir_edit.set_text(read_only); },
       [&read_only](const std::string&) {
         // The message separates its lines with "\n\r", in that order, and names the read-only
         // directory.
         return "You haven't privileges for extracting Velcora Tradewell\n\rinto " + read_only + " directory.";
       },
       Icon::error, ButtonSet::cancel, 3, 3},
      {"new cgi-bin fields empty", 4, new_cgi("", ""), text("Fields URL and path to cgi-bin can't be empty."),
       Icon::error, ButtonSet::cancel, 4, 4},
      {"new cgi-bin URL without a slash", 4, new_cgi("cgi2", "/tmp"),
       text("Incorrect relative URL to cgi-bin.\n\rRelative URL to cgi-bin looks like \"/cgi-bin\"."), Icon::error,
       ButtonSet::cancel, 4, 4},
      {"new cgi-bin colliding", 4, new_cgi("/CGI-BIN/", "/tmp"), text("cgi-bin with your URL or path already exists"),
       Icon::error, ButtonSet::cancel, 4, 4},
      {"new cgi-bin directory missing", 4, new_cgi("/cgi2", missing),
       [&missing](const std::string&) { return "Directory " + missing + " not exists."; }, Icon::error,
       ButtonSet::cancel, 4, 4},
      {"missing user", 4,
       [](WizardRun& run, const std::string&) { run.m().web_user_edit.set_text(" no-such-user-tw "); },
       text("User not found: no-such-user-tw"), Icon::error, ButtonSet::cancel, 4, 4},
      {"missing program", 4, [](WizardRun&, const std::string& install_dir) { fs::remove(install_dir + "/cgi/shop"); },
       [](const std::string& install_dir) {
         // The program is removed after the unpacking, so the wizard goes back to page 3 and step
         // 3 to unpack again.
         return "Can't find file " + install_dir + "/cgi/shop\n\rUnpack again, please..";
       },
       Icon::error, ButtonSet::cancel, 3, 3},
      {"copy failure", 4,
       [&site](WizardRun&, const std::string&) { fs::create_directories(site.cgi_bin + "/shop/in-the-way"); },
       [&site](const std::string&) {
         // A directory placed where the program would be copied makes the copy fail.
         return "Can't copy shop to " + site.cgi_bin + "\n\rProbably you haven't required disk space or privileges.";
       },
       Icon::error, ButtonSet::cancel, 4, 4},
      {"program reports its failure marker", 5, replace_program("<!-- TEST FAILED -->"),
       [](const std::string&) { return std::string("Fine, it's runned ok but "); }, Icon::error, ButtonSet::cancel, 5,
       5},
      {"page without a marker", 5, replace_program("<html>a page</html>"),
       text("Your cgi-bin doesn't work. Probably you need set\n\rexecute permissions to cgi-bin directory"),
       Icon::error, ButtonSet::cancel, 4, 4},
      {"server unreachable", 5, [&site](WizardRun&, const std::string&) { site.stop(); },
       text("Can't connect to your webserver. Probably your web server is stopped"), Icon::error, ButtonSet::cancel, 5,
       5},
      {"configuration without keys", 5,
       [](WizardRun&, const std::string& install_dir) {
         // A config that lacks the keys being rewritten gives "Bad config" and sends the wizard
         // back to page 4 while its step stays 5.
         write_file(install_dir + "/sample/config/shop.conf", "TITLE = shop\n");
       },
       text("Bad config"), Icon::error, ButtonSet::cancel, 4, 5},
      {"configuration missing", 5,
       [](WizardRun&, const std::string& install_dir) { fs::remove(install_dir + "/dbfsample/config/shop.conf"); },
       text("Can't update config"), Icon::error, ButtonSet::cancel, 4, 5},
      {"rights refused: the web user cannot reach the directory", 5, [](WizardRun&, const std::string&) {},
       [](const std::string& install_dir) {
         // The only case with an OK button; the user named is the one filled in on page 4.
         return "Tradewell setup program can't set read/write permissions for your web-server user (www-data) "
                "to\n\r" +
                install_dir + "/sample/db or/and " + install_dir +
                "/dbfsample/db directories.\n\r"
                "Please, set permissions manually.";
       },
       Icon::error, ButtonSet::ok, 5, 5},
      // The last two leave the server's configuration unwritable.
      {"new alias not written", 3,
       [&site, new_alias](WizardRun& run, const std::string& install_dir) {
         // Breaks the configuration before the new alias is entered, so writing the alias file
         // fails; this failure shows an information icon rather than an error.
         break_configuration(site);
         new_alias("/unwritten", "")(run, install_dir);
       },
       [&site](const std::string&) {
         return "Can't create alias.\n\rcannot write " + site.dir.file("conf-available/50-tradewell.conf");
       },
       Icon::information, ButtonSet::ok, 3, 3},
      {"new cgi-bin not written", 4,
       [&site, new_cgi](WizardRun& run, const std::string& install_dir) {
         break_configuration(site);
         // The directory exists, so the write of the configuration is the step that fails, not the
         // directory check.
         fs::create_directories(site.dir.file("unwritten-cgi"));
         new_cgi("/unwritten-cgi", site.dir.file("unwritten-cgi"))(run, install_dir);
       },
       text("Can't create cgi-bin.\n\rTry to create cgi-bin manually and use it or use existing cgi-bin"), Icon::error,
       ButtonSet::ok, 4, 4},
  };

  for (const Case& c : cases) {
    // Every failure inside the loop is labelled with the case's description.
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "unwritable install directory" && !read_only_mounted) {
      ADD_FAILURE() << "a read-only tmpfs could not be mounted";
      continue;
    }
    // rfind with position 0 matches only at the start, so this is a prefix test on the
    // description.
    const bool rights_case = std::string(c.what).rfind("rights refused", 0) == 0;
    // Each case gets its own install directory named by its index in the array: the fourth case,
    // at index 3, uses "install-3". The rights case uses the directory under the locked tree
    // instead.
    const std::string install_dir =
        rights_case ? locked + "/shop" : site.dir.file("install-" + std::to_string(&c - cases));
    // The directory exists before the wizard starts, except where a case points the wizard
    // somewhere else.
    fs::create_directories(install_dir);
    // Removes the program, or the directory put in its place, that an earlier case left in the
    // cgi-bin, so each copy starts from the same state.
    fs::remove_all(site.cgi_bin + "/shop");
    PackageDir package(c.archive);
    InstallOptions options;
    options.server_config = site.conf;
    WizardRun run(package, options);

    // Page-3 cases stop before pressing Next, with /static picked and the case's install directory
    // filled in, so prepare can still change the fields.
    if (c.page == 3) {
      ASSERT_NO_FATAL_FAILURE(run.to_alias_page(site.port));
      ASSERT_TRUE(run.ui.pick(run.m().alias_url_combo, run.row_of(run.m().alias_url_combo, "/static")));
      run.m().install_dir_edit.set_text(install_dir);
    } else if (c.page == 4) {
      ASSERT_NO_FATAL_FAILURE(run.to_cgi_page(site.port, install_dir));
    } else {
      ASSERT_NO_FATAL_FAILURE(run.to_finish_page(site.port, install_dir));
    }
    // Counts the boxes shown so far, so the check below expects exactly one new box from this
    // Next.
    const std::size_t boxes_before = run.ui.boxes().size();
    c.prepare(run, install_dir);
    ASSERT_TRUE(run.next());
    // Restarts the server right after the press that needed it stopped, before any ASSERT below
    // can end the test.
    if (!site.up) site.start();  // a case that stopped the server: the next ones need it

    ASSERT_EQ(run.ui.boxes().size(), boxes_before + 1) << run.last_box();
    const auto& box = run.ui.boxes().back();
    const std::string expected = c.message(install_dir);
    // This message names the package's own data.tw path, which only the loop knows, so it is built
    // here and the case's message function is not used.
    if (std::string(c.what) == "missing archive") {
      EXPECT_EQ(box.text, "Can't find file " + package.dir.file("data.tw") + "\n\rRun setup again, please..");
    } else if (std::string(c.what) == "program reports its failure marker") {
      // The marker message must start with the case's text and also contain a second fixed phrase;
      // the rest of it is not checked.
      EXPECT_EQ(box.text.find(expected), 0u) << box.text;
      EXPECT_NE(box.text.find("couldn't be loaded by your Web Server"), std::string::npos) << box.text;
    } else {
      EXPECT_EQ(box.text, expected);
    }
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(run.ui.exit_status(), c.exit_status);
    // A case that ended the wizard has no page or step left to check.
    if (c.exit_status) continue;
    EXPECT_EQ(run.page(), c.page_after);
    EXPECT_EQ(run.s().step, c.step_after);
    EXPECT_TRUE(run.buttons_enabled());
    // After the new cgi-bin could not be written, the new choice is disabled and the wizard
    // switches back to the existing cgi-bin panel.
    if (std::string(c.what) == "new cgi-bin not written") {
      EXPECT_FALSE(run.m().new_cgi_radio.enabled);
      EXPECT_TRUE(run.m().existing_cgi_radio.checked);
      EXPECT_TRUE(run.m().existing_cgi_panel.visible);
      EXPECT_FALSE(run.m().new_cgi_panel.visible);
    }
    // When page 5's check sees no marker, the copied program has been removed from the cgi-bin.
    if (std::string(c.what) == "page without a marker") {
      EXPECT_FALSE(file_exists(site.cgi_bin + "/shop"));
    }
  }
}

TEST(EngineSteps, UnknownServerUnpacksOnlyAndEnds) {
  // Another product's Server header: the same lighttpd with another tag.
  LighttpdSite site("server.tag = \"Caddy\"\n");
  ASSERT_TRUE(site.up);
  PackageDir package;
  WizardRun run(package, InstallOptions{});
  ASSERT_TRUE(run.next());
  run.ui.type(run.m().email_edit, "admin@example.com");
  run.m().port_edit.set_text(std::to_string(site.port));
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 2);
  // For an unknown server, page 2 already shows Finish and an extraction directory, instead of
  // leading on to page 3.
  ASSERT_EQ(run.m().next_button.caption, "Finish") << run.m().verdict_memo.lines.at(0);
  EXPECT_TRUE(run.m().extract_dir_edit.visible);

  // Finish with no extraction directory shows a request to choose one and stays on step 2.
  ASSERT_TRUE(run.next());
  EXPECT_EQ(run.last_box(), "Select directory for extracting Tradewell before extracting, please..");
  EXPECT_EQ(run.s().step, 2);
  const std::string target = site.dir.file("unpacked");
  fs::create_directory(target);
  run.m().extract_dir_edit.set_text(target);
  // With a directory set, Finish unpacks into it and ends with status 0.
  ASSERT_TRUE(run.next());
  EXPECT_EQ(run.ui.exit_status(), 0) << run.last_box();
  EXPECT_TRUE(file_exists(target + "/cgi/shop"));
  EXPECT_TRUE(file_exists(target + "/dbfsample/config/shop.conf"));
}

// The other platform's fallback: only the unpacking, by the same extraction;
// complete means every entry the archive lists written.
TEST(EngineSteps, FallbackUnpacksTheWholePackage) {
  PackageDir package;
  ScratchDir target;
  WizardRun run(package, InstallOptions{});
  // Set after show() but before the first Next; platform 1 takes the unpack-only path, with no
  // server probe. No site is started in this test.
  run.machine.platform = 1;
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 2);
  run.m().extract_dir_edit.set_text(target.path());
  ASSERT_TRUE(run.next());
  EXPECT_EQ(run.ui.exit_status(), 0) << run.last_box();
  // A complete unpacking shows no message box at all.
  EXPECT_TRUE(run.ui.boxes().empty()) << run.last_box();
  EXPECT_TRUE(file_exists(target.file("sample/config/shop.conf")));
  expect_unpacked(target.path());
}

// The Windows server family: a Server header of version 4.0 (lighttpd's tag)
// and its virtual roots in a registry store of the test's own.
TEST(EngineSteps, WindowsServerFamilyReadsAndWritesTheRegistryStore) {
  // Only the Server header identifies this family; the virtual roots come from the registry file
  // given in options.registry.
  LighttpdSite site("server.tag = \"Microsoft-IIS/4.0\"\n");
  ASSERT_TRUE(site.up);
  const std::string scripts = site.dir.file("scripts");
  const std::string wwwroot = site.dir.file("wwwroot");
  const std::string shop_cgi = site.dir.file("shopcgi");
  // The directories named in the store must exist.
  for (const std::string& directory : {scripts, wwwroot, shop_cgi}) fs::create_directory(directory);
  const std::string store = site.dir.file("registry.reg");
  write_file(store,
             "REGEDIT4\n\n"
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots]\n"
             "\"/scripts\"=\"" +
                 scripts +
                 ",,204\"\n"
                 "\"/,192.0.2.7\"=\"" +
                 wwwroot +
                 ",,207\"\n\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\INetStp]\n"
                 "\"AnonymousUser\"=\"nobody\"\n");
  PackageDir package;
  InstallOptions options;
  options.registry = store;
  WizardRun run(package, options);

  ASSERT_NO_FATAL_FAILURE(run.to_alias_page(site.port));
  EXPECT_NE(run.m().verdict_memo.lines.at(0).find("Microsoft Internet Information Server version 4.0"),
            std::string::npos)
      << run.m().verdict_memo.lines.at(0);
  EXPECT_EQ(run.m().alias_url_combo.items(), (std::vector<std::string>{"/scripts", "/"}));
  // /scripts is listed but not usable as an alias; / is usable and is picked next.
  EXPECT_EQ(run.s().alias_usable, (std::vector<bool>{false, true}));
  ASSERT_TRUE(run.ui.pick(run.m().alias_url_combo, 1));
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 4) << run.last_box();
  EXPECT_EQ(run.m().cgi_url_combo.items(), (std::vector<std::string>{"/scripts", "/"}));  // 204 and 207 run programs
  // The web user comes from the store's AnonymousUser value.
  EXPECT_EQ(run.m().web_user_edit.text(), "nobody");

  ASSERT_TRUE(run.ui.press(run.m().new_cgi_radio));
  run.m().new_cgi_dir_edit.set_text(shop_cgi);
  ASSERT_TRUE(run.ui.type(run.m().new_cgi_url_edit, "/shopcgi"));
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 5) << run.last_box();
  // The new cgi-bin is written back into the store as a new virtual root with this exact value.
  EXPECT_NE(read_file(store).find("\"/shopcgi\"=\"" + shop_cgi + ",,205\""), std::string::npos) << read_file(store);
  EXPECT_TRUE(file_exists(shop_cgi + "/shop"));
}

// The server's roots cannot be read: on page 2 the alias reading keeps the
// page with its message; once they can be, page 3 follows; when they cannot
// be read again after the unpacking, page 4 offers a new cgi-bin only.
TEST(EngineSteps, UnreadableRootsKeepThePageOrOfferANewCgiBin) {
  // The store starts with no virtual roots key, only the setup key, so the roots cannot be read.
  LighttpdSite site("server.tag = \"Microsoft-IIS/3.0\"\n");
  ASSERT_TRUE(site.up);
  const std::string wwwroot = site.dir.file("wwwroot");
  fs::create_directory(wwwroot);
  const std::string store = site.dir.file("registry.reg");
  const std::string setup_key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\INetStp]\n\"AnonymousUser\"=\"nobody\"\n";
  write_file(store, "REGEDIT4\n\n" + setup_key);
  PackageDir package;
  InstallOptions options;
  options.registry = store;
  WizardRun run(package, options);

  ASSERT_TRUE(run.next());
  run.ui.type(run.m().email_edit, "admin@example.com");
  run.m().port_edit.set_text(std::to_string(site.port));
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 2) << run.last_box();
  // Next on page 2 reads the aliases; failing to read them keeps page 2 and step 2 with an error
  // box, and all buttons stay enabled.
  ASSERT_TRUE(run.next());
  EXPECT_EQ(run.page(), 2);
  EXPECT_EQ(run.s().step, 2);
  ASSERT_FALSE(run.ui.boxes().empty());
  EXPECT_EQ(run.ui.boxes().back().text,
            "Setup can't retrieve web server's alias information\n\rPlease, check your permission for reading "
            "registry.");
  EXPECT_EQ(run.ui.boxes().back().icon, Icon::error);
  EXPECT_EQ(run.ui.boxes().back().buttons, ButtonSet::cancel);
  EXPECT_TRUE(run.buttons_enabled());

  write_file(store,
             "REGEDIT4\n\n"
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots]\n"
             "\"/\"=\"" +
                 wwwroot + ",,1\"\n\n" + setup_key);
  // After the roots are written to the store, the same Next reaches page 3 with the one root
  // listed.
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 3) << run.last_box();
  EXPECT_EQ(run.m().alias_url_combo.items(), (std::vector<std::string>{"/"}));

  // Removes the roots again after page 3 is reached, so the cgi-bin reading on leaving page 3
  // fails.
  write_file(store, "REGEDIT4\n\n" + setup_key);
  const std::size_t boxes_before = run.ui.boxes().size();
  // With the only row "/" selected, Next still unpacks and reaches page 4, but with one new box.
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 4);
  ASSERT_EQ(run.ui.boxes().size(), boxes_before + 1);
  EXPECT_EQ(run.ui.boxes().back().text,
            "Setup couldn't detect your cgi-bin\n\rEnter path and URL to your cgi-bin manually");
  EXPECT_EQ(run.ui.boxes().back().icon, Icon::error);
  EXPECT_EQ(run.ui.boxes().back().buttons, ButtonSet::cancel);
  // cgi_bins_read stays false, and only the panel for a new cgi-bin is shown.
  EXPECT_FALSE(run.s().cgi_bins_read);
  EXPECT_FALSE(run.m().existing_cgi_panel.visible);
  EXPECT_TRUE(run.m().new_cgi_panel.visible);
  // The unpacking into the "/" root happened even though the cgi-bin reading failed.
  EXPECT_TRUE(file_exists(wwwroot + "/cgi/shop"));
}

TEST(EngineSteps, ApacheWithNewAliasAndExistingScriptAlias) {
  ApacheSite site;
  // The server's error log is printed when the site did not come up.
  ASSERT_TRUE(site.up) << read_file(site.dir.file("error.log"));
  PackageDir package;
  InstallOptions options;
  options.server_config = site.conf;
  WizardRun run(package, options);
  const std::string shop_dir = site.dir.file("tradewell");
  fs::create_directory(shop_dir);
  ::chmod(shop_dir.c_str(), 0755);

  ASSERT_NO_FATAL_FAILURE(run.to_alias_page(site.port));
  EXPECT_NE(run.m().verdict_memo.lines.at(0).find("Apache"), std::string::npos) << run.m().verdict_memo.lines.at(0);
  EXPECT_EQ(run.m().alias_url_combo.items(), (std::vector<std::string>{"/", "/cgi-bin", "/static"}));
  // Apache's configuration yields the same rows and usability flags as the lighttpd site.
  EXPECT_EQ(run.s().alias_usable, (std::vector<bool>{true, false, true}));
  ASSERT_TRUE(run.ui.press(run.m().new_alias_radio));
  ASSERT_TRUE(run.ui.type(run.m().new_alias_url_edit, "/tradewell"));
  run.m().new_alias_dir_edit.set_text(shop_dir);
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 4) << run.last_box();
  EXPECT_EQ(run.m().cgi_url_combo.items(), (std::vector<std::string>{"/cgi-bin"}));
  EXPECT_EQ(run.m().web_user_edit.text(), "www-data");
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/config/shop.conf", 200).status, 200);
  // A file in the db directory is refused with 403 under the new alias.
  EXPECT_EQ(http_get_until(site.port, "/tradewell/sample/db/README", 403).status, 403);

  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.page(), 5) << run.last_box();
  ASSERT_TRUE(run.next());
  ASSERT_EQ(run.ui.exit_status(), 0) << run.last_box();
  EXPECT_EQ(run.last_box(), "Installation successfully finished.");
  // The existing ScriptAlias URL ends up in the shop config.
  EXPECT_EQ(line_of(read_file(shop_dir + "/sample/config/shop.conf"), "CGISCRIPT"), "CGISCRIPT = /cgi-bin/shop");
}

}  // namespace
}  // namespace installer::wizard
