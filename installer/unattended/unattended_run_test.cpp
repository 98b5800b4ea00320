#include "installer/unattended/unattended_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "installer/unattended/answers_file.h"
#include "installer/wizard/messages.h"
#include "installer/wizard/test_doubles/wizard_doubles.h"
#include "tests/support/scratch_dir.h"

namespace installer::unattended {
namespace {

namespace fs = std::filesystem;
using wizard::Wizard;

// A web server behind the wizard's step contracts: its roots are fixed, and
// what the wizard was told at each step is written down in `installed`.
struct ServerSteps : wizard::StepOperations {
    struct Row {
        std::string url, directory, usable;
    };
    std::vector<Row> aliases;
    std::vector<Row> cgi_bins;
    bool unknown = false;
    std::string refused_user;
    bool verify_fails = false;
    std::string installed;

    void CheckServer(Wizard& w) override {
        w.status("Checking the server..");
        w.form().mem_www.lines = {"Server: test/1.0", ""};
        w.show_page(2);
        w.butt_en(!unknown);
    }
    void ReadAliases(Wizard& w) override {
        if (w.form().b_next.caption == wizard::text::kFinish) {
            installed = "unpacked into " + w.form().ed_ex.text();
            w.finish(wizard::kExitCompleted);
            return;
        }
        auto& m = w.form();
        std::vector<std::string> urls, paths;
        w.installer().AliasUsable.clear();
        for (const Row& row : aliases) {
            urls.push_back(row.url);
            paths.push_back(row.directory);
            w.installer().AliasUsable.push_back(row.usable);
        }
        m.cb_twins_url.set_items(urls);
        m.cb_twins_path.set_items(paths);
        m.cb_twins_url.set_index(0);
        m.cb_twins_path.set_index(0);
        m.ed_tw_path.set_text(m.cb_twins_path.text());
        w.butt_en(true);
        m.rb_exalias.click();
        w.show_page(3);
    }
    void InstallPackage(Wizard& w) override {
        auto& m = w.form();
        auto& s = w.installer();
        s.InstallDir = s.UseExistingAlias ? m.ed_tw_path.text() : m.ed_twinst_newpath.text();
        s.AliasUrl = s.UseExistingAlias ? m.cb_twins_url.text() : m.ed_twinst_newurl.text();
        std::vector<std::string> urls, paths;
        for (const Row& row : cgi_bins) {
            urls.push_back(row.url);
            paths.push_back(row.directory);
        }
        m.cb_url.set_items(urls);
        m.cb_path.set_items(paths);
        s.RootsRead = !cgi_bins.empty();
        m.ed_user.set_text("www-data");
        m.rb_ex.click();
        m.p_cgi_ex.visible = s.RootsRead;
        m.p_cgi_new.visible = !s.RootsRead;
        w.show_page(4);
        w.butt_en(true);
    }
    void InstallCgi(Wizard& w) override {
        auto& m = w.form();
        auto& s = w.installer();
        const bool existing = s.RootsRead && s.UseExistingCgi;
        s.CgiUrl = existing ? m.cb_url.text() : m.ed_cgi_url.text();
        s.CgiPath = existing ? m.cb_path.text() : m.ed_cgi_path.text();
        if (m.ed_user.text() == refused_user) {
            w.error("User not found: ");
            s.Step = 4;
            w.butt_en(true);
            return;
        }
        m.finish_url.caption = "Point your browser to http://" + m.cb_cname.text() + s.AliasUrl;
        w.show_page(5);
        w.butt_en(false);
    }
    void VerifyInstallation(Wizard& w) override {
        auto& m = w.form();
        auto& s = w.installer();
        if (verify_fails) {
            w.error("Can't connect to your webserver. Probably your web server is stopped");
            s.Step = 5;
            w.butt_en(true);
            return;
        }
        installed = m.cb_cname.text() + ":" + m.ed_port.text() + " " + s.AdminEmail + " " + s.AliasUrl + " in " +
                    s.InstallDir + ", " + s.CgiUrl + " in " + s.CgiPath + " as " + m.ed_user.text();
        w.finish(wizard::kExitCompleted);
    }
    int Extract(Wizard& w) override {
        installed = "extracted into " + w.installer().InstallDir;
        w.installer().ExtractedCount = w.installer().RequiredCount;
        return 0;
    }
};

struct Case {
    const char* answers;   // {name} stands for a directory of the scratch tree
    int status;
    const char* outcome;   // what was installed, or the last line printed
    bool unknown = false;
    bool verify_fails = false;
};

struct UnattendedRun : ::testing::Test {
    ScratchDir scratch;
    std::map<std::string, std::string> dirs;
    ServerSteps steps;
    wizard::FixedMachine machine;
    std::vector<std::string> printed;

    UnattendedRun() {
        for (const char* name : {"htdocs", "htdocs/shop", "static", "cgi", "new", "newcgi"}) {
            fs::create_directories(scratch.file(name));
            dirs[name] = fs::canonical(scratch.file(name)).string();
        }
        steps.aliases = {{"/", dirs["htdocs"], "YES"},
                         {"/cgi-bin", dirs["cgi"], "NO"},
                         {"/static", dirs["static"], "YES"}};
        steps.cgi_bins = {{"/cgi-bin", dirs["cgi"], "YES"}};
        steps.refused_user = "nobody-here";
    }

    std::string expand(std::string text) {
        for (std::size_t at; (at = text.find('{')) != std::string::npos;) {
            const std::size_t end = text.find('}', at);
            text.replace(at, end - at + 1, dirs.at(text.substr(at + 1, end - at - 1)));
        }
        return text;
    }

    int run(const std::string& text) {
        ParsedAnswers parsed = parse_answers(text);
        EXPECT_TRUE(parsed.answers) << parsed.error;
        if (!parsed.answers) return -1;
        return run_answers(*parsed.answers, machine, steps, std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer",
                           [this](std::string_view line) { printed.emplace_back(line); });
    }
};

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
        {"alias = existing\nalias_url = /\n", 1, "unattended: extract_dir is needed: the wizard can only unpack here", true},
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
         "unattended: the wizard stayed on page 4"},
        {"alias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\n", 1,
         "unattended: the wizard stayed on page 5", false, true},
    };
    for (const Case& c : cases) {
        steps.installed.clear();
        steps.unknown = c.unknown;
        steps.verify_fails = c.verify_fails;
        printed.clear();
        const std::string answers = expand(std::string(kPage1) + c.answers);
        EXPECT_EQ(run(answers), c.status) << answers;
        const std::string outcome = c.status == 0 ? steps.installed : (printed.empty() ? "" : printed.back());
        EXPECT_EQ(outcome, expand(c.outcome)) << answers;
    }
}

TEST_F(UnattendedRun, MessagesAndStatusLinesArePrintedLineByLine) {
    steps.verify_fails = true;
    EXPECT_EQ(run("email = admin@shop.example\nalias = existing\nalias_url = /\ncgi = existing\ncgi_url = /cgi-bin\n"), 1);
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "Detecting your computer name..",
                           "Checking the server..",
                           "Server: test/1.0",
                           "Point your browser to http://www.example.com/",
                           "Can't connect to your webserver. Probably your web server is stopped",
                           "unattended: the wizard stayed on page 5",
                       }));
    printed.clear();
    EXPECT_EQ(run("email = admin\n"), 1);
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "Detecting your computer name..",
                           "admin is a not valid email address\nIt has no \"@\".",
                           "unattended: the wizard stayed on page 1",
                       }));
}

TEST_F(UnattendedRun, OnAPlatformTheWizardOnlyUnpacksOnExtractDirIsUsed) {
    machine.platform = 1;
    EXPECT_EQ(run("extract_dir = " + dirs["new"] + "\n"), 0);
    EXPECT_EQ(steps.installed, "extracted into " + dirs["new"]);
    EXPECT_EQ(printed.front().rfind("Setup has detected Windows 95 system", 0), 0u);
    printed.clear();
    EXPECT_EQ(run(kPage1), 1);
    EXPECT_EQ(printed.back(), "unattended: extract_dir is needed: the wizard can only unpack here");
}

TEST_F(UnattendedRun, FieldsRefuseWhatTheirKeyFilterWouldDrop) {
    EXPECT_EQ(run("email = the admin@shop.example\n"), 1);
    EXPECT_EQ(printed.back(), "unattended: email: the wizard does not take \"the admin@shop.example\"");
    machine.host.reset();
    printed.clear();
    EXPECT_EQ(run(kPage1), 1);
    EXPECT_EQ(printed.back(), "unattended: host is needed: no name of this computer was found");
}

TEST_F(UnattendedRun, AFileThatCannotBeReadOrIsRefusedIsNamed) {
    const std::string path = scratch.file("answers");
    write_file(path, "email = a@b.c\nhots = x\n");
    auto print = [this](std::string_view line) { printed.emplace_back(line); };
    EXPECT_FALSE(read_answers_file(path, print));
    EXPECT_FALSE(read_answers_file(scratch.file("none"), print));
    write_file(path, std::string(70 * 1024, '#'));
    EXPECT_FALSE(read_answers_file(path, print));
    EXPECT_EQ(printed, (std::vector<std::string>{
                           path + ": answers line 2: unknown key \"hots\"",
                           "unattended: cannot read the answers file " + scratch.file("none"),
                           "unattended: the answers file " + path + " is larger than 64 KiB",
                       }));
    write_file(path, "email = a@b.c\r\n");
    EXPECT_EQ(read_answers_file(path, print)->email, "a@b.c");
}

}  // namespace
}  // namespace installer::unattended

namespace installer::unattended {
namespace {

TEST(TakeOptions, AnswersFillTheOptionsAndConflictsAreRefused) {
    std::vector<std::string> printed;
    auto print = [&printed](std::string_view line) { printed.emplace_back(line); };
    const Answers answers = *parse_answers("server_config = /etc/s.conf\nreport = 127.0.0.1:9\n").answers;

    install_steps::InstallOptions options;
    EXPECT_TRUE(take_options(answers, options, print));
    EXPECT_EQ(options.server_config, "/etc/s.conf");
    EXPECT_EQ(options.report, "127.0.0.1:9");
    EXPECT_TRUE(take_options(answers, options, print));   // the same values twice are no conflict

    install_steps::InstallOptions given;
    given.report = "127.0.0.1:10";
    EXPECT_FALSE(take_options(answers, given, print));
    EXPECT_EQ(printed, (std::vector<std::string>{"unattended: report is given on the command line as "
                                                 "\"127.0.0.1:10\" and in the answers file as \"127.0.0.1:9\""}));

    install_steps::InstallOptions untouched;
    untouched.server_config = "/etc/other.conf";
    EXPECT_TRUE(take_options(*parse_answers("").answers, untouched, print));
    EXPECT_EQ(untouched.server_config, "/etc/other.conf");
    EXPECT_TRUE(untouched.report.empty());
}

}  // namespace
}  // namespace installer::unattended
