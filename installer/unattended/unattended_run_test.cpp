/*
 * Runs the unattended installer end to end against a scripted engine double and a fixed machine
 * double. Each run parses answers text, builds the engine through an EngineMaker and collects
 * every printed line. The fixture sets the server roots in a Script that every ScriptedEngine step
 * reads to decide whether it succeeds. The last step writes the plan into the Script as one line,
 * so a case checks either that line (status 0) or the last printed line (status 1). Further tests
 * cover the answers file's size limit, how its errors are reported, and how take_options merges
 * answers with command-line options.
 */
#include "installer/unattended/unattended_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "installer/engine/email_check.h"
#include "installer/test_doubles/fixed_machine.h"
#include "installer/unattended/answers_file.h"
#include "tests/support/scratch_dir.h"

namespace installer::unattended {
namespace {

namespace fs = std::filesystem;
using engine::Plan;

// What the engine double was told, and how the server behind it answers.
struct Script {
  // One server root: its URL, its directory, and whether the shop's files may go there. Alias rows
  // keep their flag, while install_package marks every cgi-bin row usable.
  struct Row {
    std::string url, directory;
    bool usable;
  };
  std::vector<Row> aliases;
  std::vector<Row> cgi_bins;
  // Copied into the server found on the verdict page; the cases that set it expect that only
  // extract_dir, that is unpacking, is accepted.
  bool unknown = false;
  // install_program fails on the cgi page when the plan's web user equals this name.
  std::string refused_user;
  // Makes finish fail on the finish page, which the run reports as stopped on page 5.
  bool verify_fails = false;
  // unpack_only and unpack also write it, so a run that only unpacks records its target directory
  // here.
  std::string installed;  // what the plan asked for, once the run got to its end
  // Set only by abandon(); every case expects it to be true exactly when the run ends with a
  // nonzero status.
  bool abandoned = false;
};

// An engine over a web server whose roots are fixed: each step goes through
// unless the script says otherwise, and the last one writes down the plan.
class ScriptedEngine : public engine::Steps {
 public:
  // Holds the Script by reference, so the fixture's Script must outlive each engine that run()
  // makes; the status sink is moved in.
  ScriptedEngine(Script& script, engine::StatusSink status) : script_(script), status_(std::move(status)) {}

  // Sends a status line through the sink and always succeeds on the verdict page. The line-by-line
  // test expects both the status text and the "Server: test/1.0" memo line among the printed
  // lines.
  engine::ServerFound find_server(const Plan&) override {
    status_("Checking the server..");
    engine::ServerFound found;
    found.done = true;
    found.step = found.page = engine::kVerdictPage;
    found.server.unknown = script_.unknown;
    found.verdict.memo_lines = {"Server: test/1.0", ""};
    return found;
  }
  // Copies every alias row with its usable flag; because /cgi-bin is marked unusable, an alias_url
  // of /cgi-bin is refused.
  engine::AliasesRead read_aliases() override {
    engine::AliasesRead read;
    read.done = true;
    for (const Script::Row& row : script_.aliases) read.roots.push_back({row.url, row.directory, row.usable});
    return read;
  }
  // Records the extract directory, which is the outcome the cases with an unknown server compare
  // against.
  engine::StepOutcome unpack_only(const Plan& plan) override {
    script_.installed = "unpacked into " + plan.extract_dir;
    return {{}, true, 0, 0, true};
  }
  // cgi_bins_read is true only when the Script has rows. The server user given here is the web
  // user the cases expect when the answers name none.
  engine::PackageInstalled install_package(Plan&) override {
    engine::PackageInstalled installed;
    installed.done = true;
    for (const Script::Row& row : script_.cgi_bins) installed.cgi_bins.push_back({row.url, row.directory, true});
    installed.cgi_bins_read = !script_.cgi_bins.empty();
    installed.server_user = "www-data";
    return installed;
  }
  engine::ProgramInstalled install_program(Plan& plan) override {
    if (plan.web_user == script_.refused_user)
      return engine::failure<engine::ProgramInstalled>(engine::kCgiPage, "User not found: ");
    engine::ProgramInstalled installed;
    installed.done = true;
    installed.finish_text = "Point your browser to http://" + plan.host + plan.alias.url;
    return installed;
  }
  engine::StepOutcome finish(const Plan& p) override {
    if (script_.verify_fails)
      return engine::failure(engine::kFinishPage,
                             "Can't connect to your webserver. Probably your web server is stopped");
    script_.installed = p.host + ":" + p.port + " " + p.merchant_email + " " + p.alias.url + " in " +
                        p.alias.install_dir + ", " + p.cgi.url + " in " + p.cgi.directory + " as " + p.web_user;
    return {{}, true, 0, 0, true};
  }
  // Returns no message, so undoing a run adds nothing to the printed lines.
  std::optional<engine::Message> abandon() override {
    script_.abandoned = true;
    return std::nullopt;
  }
  // Used instead of unpack_only when the machine's platform allows only unpacking; the archive
  // argument is ignored.
  ExtractOutcome unpack(const std::string&, const std::string& directory) override {
    script_.installed = "extracted into " + directory;
    return {0, 1, ""};
  }

 private:
  Script& script_;
  engine::StatusSink status_;
};

// One row of the table: the answers after the email line, the expected exit status, and the
// expected outcome text.
struct Case {
  const char* answers;  // {name} stands for a directory of the scratch tree
  int status;
  const char* outcome;  // what was installed, or the last line printed
  // Copied into the Script before the run.
  bool unknown = false;
  bool verify_fails = false;
};

// One fixture serves every row of a table test, so run() and the table loops reset the state that
// rows change.
struct UnattendedRun : ::testing::Test {
  ScratchDir scratch;
  std::map<std::string, std::string> dirs;
  Script script;
  test_doubles::FixedMachine machine;
  // The check for a missing setup library points this at the scratch directory instead.
  std::string setup_dir = SETUP_DOUBLE_COMPLETE_DIR;
  std::vector<std::string> printed;

  // Paths are canonicalized so that expected texts match the paths the run prints. canonical needs
  // the directory to exist, which is why it is created first. For example, the answer
  // "{htdocs}/./shop" is expected back as the canonical "{htdocs/shop}".
  UnattendedRun() {
    for (const char* name : {"htdocs", "htdocs/shop", "static", "cgi", "new", "newcgi"}) {
      fs::create_directories(scratch.file(name));
      dirs[name] = fs::canonical(scratch.file(name)).string();
    }
    // /cgi-bin is deliberately unusable as an alias, so the refusal of the shop's files there can
    // be tested.
    script.aliases = {{"/", dirs["htdocs"], true}, {"/cgi-bin", dirs["cgi"], false}, {"/static", dirs["static"], true}};
    script.cgi_bins = {{"/cgi-bin", dirs["cgi"], true}};
    script.refused_user = "nobody-here";
  }

  // Replaces each {name} with its directory, always searching from the start of the text. For
  // example, "{new}/none" becomes the canonical path of new followed by "/none". dirs.at throws
  // for a name that was never created.
  std::string expand(std::string text) {
    for (std::size_t at; (at = text.find('{')) != std::string::npos;) {
      const std::size_t end = text.find('}', at);
      text.replace(at, end - at + 1, dirs.at(text.substr(at + 1, end - at - 1)));
    }
    return text;
  }

  // A parse error fails the test and returns -1, a value no case expects. The per-run state is
  // cleared first because the fixture carries over from one table row to the next.
  int run(const std::string& text) {
    ParsedAnswers parsed = parse_answers(text);
    EXPECT_TRUE(parsed.answers) << parsed.error;
    if (!parsed.answers) return -1;
    script.installed.clear();
    script.abandoned = false;
    printed.clear();
    // Every run gets a fresh ScriptedEngine over the same Script; the setup entry points are
    // ignored.
    const EngineMaker make = [this](const port::SetupEntryPoints&, engine::StatusSink status) {
      return std::make_unique<ScriptedEngine>(script, std::move(status));
    };
    return run_unattended(*parsed.answers, Plan{}, machine, setup_dir, make,
                          [this](std::string_view line) { printed.emplace_back(line); });
  }
};

// Page 1 needs the administrator's address, so every case begins with this line.
constexpr const char* kPage1 = "email = admin@shop.example\n";

TEST_F(UnattendedRun, AnswersLeadThroughThePagesOrEndWithOne) {
  const Case cases[] = {
      {"alias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\n", 0,
       "www.example.com:80 admin@shop.example / in {htdocs}, /cgi-bin in {cgi} as www-data"},
      {"host = shop.test\nport = 8080\nalias = existing\nalias_url = /static\ninstall_dir = {static}\n"
       "cgi = existing\ncgi_url = /cgi-bin\nweb_user = nobody\n",
       0, "shop.test:8080 admin@shop.example /static in {static}, /cgi-bin in {cgi} as nobody"},
      {"alias = existing\nalias_url = /\ninstall_dir = {htdocs}/./shop\ncgi = existing\ncgi_url = /cgi-bin\n", 0,
       "www.example.com:80 admin@shop.example / in {htdocs/shop}, /cgi-bin in {cgi} as www-data"},
      {"alias = new\nalias_url = /shop\nalias_dir = {new}\ncgi = new\ncgi_url = /cgi\ncgi_dir = {newcgi}\n", 0,
       "www.example.com:80 admin@shop.example /shop in {new}, /cgi in {newcgi} as www-data"},
      {"extract_dir = {new}\n", 0, "unpacked into {new}", true},
      // Ends with 1: what the wizard needs is missing or not there.
      {"extract_dir = {new}/none\n", 1, "unattended: extract_dir: {new}/none is not a directory", true},
      {"alias = existing\nalias_url = /\n", 1, "unattended: extract_dir is needed: the wizard can only unpack here",
       true},
      {"cgi = existing\ncgi_url = /cgi-bin\n", 1, "unattended: alias is needed: page 3 asks where the shop's files go"},
      {"alias = existing\nalias_url = /\n", 1, "unattended: cgi is needed: page 4 asks for the cgi-bin"},
      {"alias = existing\nalias_url = /shop\n", 1,
       "unattended: alias_url: the server has no /shop (it offers /, /cgi-bin, /static)"},
      {"alias = existing\nalias_url = /cgi-bin\n", 1, "unattended: alias_url: /cgi-bin cannot take the shop's files"},
      {"alias = existing\nalias_url = /static\ninstall_dir = {htdocs}\n", 1,
       "unattended: install_dir: {htdocs} cannot be chosen here (it must lie in {static})"},
      {"alias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi\n", 1,
       "unattended: cgi_url: the server has no /cgi (it offers /cgi-bin)"},
      {"alias = existing\nalias_url = /\ncgi = new\ncgi_url = /cgi\ncgi_dir = {new}/none\n", 1,
       "unattended: cgi_dir: {new}/none is not a directory"},
      {"alias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\nweb_user = nobody-here\n", 1,
       "unattended: stopped on page 4 (the cgi-bin and the web user)"},
      {"alias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\n", 1,
       "unattended: stopped on page 5 (the verification)", false, true},
  };
  // Only the two Script flags change per row; the machine and setup_dir stay as the fixture built
  // them.
  for (const Case& c : cases) {
    script.unknown = c.unknown;
    script.verify_fails = c.verify_fails;
    const std::string answers = expand(std::string(kPage1) + c.answers);
    EXPECT_EQ(run(answers), c.status) << answers;
    // A completed run is judged by what the engine recorded, a stopped run by its last printed
    // line.
    const std::string outcome = c.status == 0 ? script.installed : (printed.empty() ? "" : printed.back());
    EXPECT_EQ(outcome, expand(c.outcome)) << answers;
    EXPECT_EQ(script.abandoned, c.status != 0) << "a run that did not complete is undone: " << answers;
  }
}

// Checks that printed output keeps its order. The computer-name line comes before any engine
// status, and the engine's failure message comes before the run's own stop line.
TEST_F(UnattendedRun, MessagesAndStatusLinesArePrintedLineByLine) {
  script.verify_fails = true;
  EXPECT_EQ(run("email = admin@shop.example\nalias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\n"),
            1);
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "Detecting your computer name..",
                         "Checking the server..",
                         "Server: test/1.0",
                         "Point your browser to http://www.example.com/",
                         "Can't connect to your webserver. Probably your web server is stopped",
                         "unattended: stopped on page 5 (the verification)",
                     }));
  // An address without "@" stops on page 1 before the server is checked, so "Checking the
  // server.." never appears.
  EXPECT_EQ(run("email = admin\n"), 1);
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "Detecting your computer name..",
                         "admin is a not valid email address\nIt has no \"@\".",
                         "unattended: stopped on page 1 (the web server and the administrator's address)",
                     }));
}

// On platform 1 the run calls unpack rather than unpack_only, so the recorded text begins with
// "extracted into".
TEST_F(UnattendedRun, OnAPlatformTheWizardOnlyUnpacksOnExtractDirIsUsed) {
  machine.platform = 1;
  EXPECT_EQ(run("extract_dir = " + dirs["new"] + "\n"), 0);
  EXPECT_EQ(script.installed, "extracted into " + dirs["new"]);
  // rfind with position 0 returns 0 only when printed.front() starts with the given text.
  EXPECT_EQ(printed.front().rfind("Setup has detected Windows 95 system", 0), 0u);
  // Without extract_dir, this platform refuses the run.
  EXPECT_EQ(run(kPage1), 1);
  EXPECT_EQ(printed.back(), "unattended: extract_dir is needed: the wizard can only unpack here");
}

// Page 1 and the welcome page: what a person would be told, then where the run stopped.
TEST_F(UnattendedRun, ChecksBeforeTheServerStopTheRunWithTheirMessage) {
  // arrange changes the fixture before the run, in the way the check needs.
  struct Check {
    const char* name;
    std::function<void(UnattendedRun&)> arrange;
    const char* answers;
    std::vector<std::string> last_lines;
  } checks[] = {
      {"an address with a blank",
       [](UnattendedRun&) {},
       "email = the admin@shop.example\n",
       {"the admin@shop.example is a not valid email address\n" + *engine::email_problem("the admin@shop.example"),
        "unattended: stopped on page 1 (the web server and the administrator's address)"}},
      {"no name of this computer",
       [](UnattendedRun& t) { t.machine.host.reset(); },
       kPage1,
       {"Setup can't determine your computer name.\nEnter your computer name manually.",
        "unattended: host is needed: no name of this computer was found"}},
      {"no sockets",
       [](UnattendedRun& t) { t.machine.sockets = false; },
       kPage1,
       {"TCP/IP is not installed on your computer.", "unattended: TCP/IP is needed"}},
      {"no setup library",
       [](UnattendedRun& t) { t.setup_dir = t.scratch.path(); },
       kPage1,
       {"Error occurs during loading setup.so", "unattended: setup.so is needed beside the program"}},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous check's arrange changed to the machine and setup_dir.
    machine = test_doubles::FixedMachine{};
    setup_dir = SETUP_DOUBLE_COMPLETE_DIR;
    c.arrange(*this);
    EXPECT_EQ(run(c.answers), 1);
    // Guards the iterator arithmetic on the next line, which needs at least as many printed lines
    // as expected ones.
    ASSERT_GE(printed.size(), c.last_lines.size());
    EXPECT_EQ(std::vector<std::string>(printed.end() - static_cast<long>(c.last_lines.size()), printed.end()),
              c.last_lines);
    // A run stopped before the server is reached has installed nothing.
    EXPECT_TRUE(script.installed.empty());
  }
}

// 64 KiB exactly is still an answers file; one byte more is not.
TEST_F(UnattendedRun, AnAnswersFileHoldsAtMost64KiB) {
  // The size limit is 64 KiB, which is 65536 bytes.
  const std::string path = scratch.file("answers");
  const std::string line = "email = a@b.c\n";
  auto print = [this](std::string_view printed_line) { printed.emplace_back(printed_line); };
  // The line is 14 bytes, so 14 + 65521 '#' + 1 newline makes exactly 65536 bytes, which is
  // accepted.
  write_file(path, line + std::string(64 * 1024 - line.size() - 1, '#') + "\n");
  std::optional<Answers> answers = read_answers_file(path, print);
  ASSERT_TRUE(answers);
  EXPECT_EQ(answers->email, "a@b.c");
  // 14 + 65522 + 1 makes 65537 bytes, one more than the limit, which is refused.
  write_file(path, line + std::string(64 * 1024 - line.size(), '#') + "\n");
  EXPECT_FALSE(read_answers_file(path, print));
  EXPECT_EQ(printed, std::vector<std::string>{"unattended: the answers file " + path + " is larger than 64 KiB"});
}

TEST_F(UnattendedRun, AFileThatCannotBeReadOrIsRefusedIsNamed) {
  const std::string path = scratch.file("answers");
  write_file(path, "email = a@b.c\nhots = x\n");
  auto print = [this](std::string_view line) { printed.emplace_back(line); };
  EXPECT_FALSE(read_answers_file(path, print));
  EXPECT_FALSE(read_answers_file(scratch.file("none"), print));
  // A 70 KiB file is refused for its size alone, before its content is looked at.
  write_file(path, std::string(70 * 1024, '#'));
  EXPECT_FALSE(read_answers_file(path, print));
  EXPECT_EQ(printed, (std::vector<std::string>{
                         path + ": answers line 2: unknown key \"hots\"",
                         "unattended: cannot read the answers file " + scratch.file("none"),
                         "unattended: the answers file " + path + " is larger than 64 KiB",
                     }));
  // A CRLF line ending is accepted, and the value comes back without the carriage return.
  write_file(path, "email = a@b.c\r\n");
  EXPECT_EQ(read_answers_file(path, print)->email, "a@b.c");
}

}  // namespace
}  // namespace installer::unattended

namespace installer::unattended {
namespace {

// take_options copies options from the answers and refuses a value that the command line gives
// differently.
TEST(TakeOptions, AnswersFillTheOptionsAndConflictsAreRefused) {
  std::vector<std::string> printed;
  auto print = [&printed](std::string_view line) { printed.emplace_back(line); };
  const Answers answers = *parse_answers("server_config = /etc/s.conf\nreport = 127.0.0.1:9\n").answers;

  engine::InstallOptions options;
  EXPECT_TRUE(take_options(answers, options, print));
  EXPECT_EQ(options.server_config, "/etc/s.conf");
  EXPECT_EQ(options.report, "127.0.0.1:9");
  // Taking the same answers again finds equal values already set, which is not a conflict.
  EXPECT_TRUE(take_options(answers, options, print));  // the same values twice are no conflict

  engine::InstallOptions given;
  given.report = "127.0.0.1:10";
  // The command line already holds a different report, so nothing is taken and the conflict is
  // printed with both values.
  EXPECT_FALSE(take_options(answers, given, print));
  EXPECT_EQ(printed, (std::vector<std::string>{"unattended: report is given on the command line as "
                                               "\"127.0.0.1:10\" and in the answers file as \"127.0.0.1:9\""}));

  engine::InstallOptions untouched;
  untouched.server_config = "/etc/other.conf";
  // Empty answers leave options that were set before unchanged.
  EXPECT_TRUE(take_options(*parse_answers("").answers, untouched, print));
  EXPECT_EQ(untouched.server_config, "/etc/other.conf");
  EXPECT_TRUE(untouched.report.empty());
}

}  // namespace
}  // namespace installer::unattended
