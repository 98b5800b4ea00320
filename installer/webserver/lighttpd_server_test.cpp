#include "installer/webserver/lighttpd_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "installer/port/running_servers.h"
#include "installer/webserver/new_roots_check.h"
#include "tests/support/foreground_server.h"
#include "tests/support/http_until.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// A Debian-style lighttpd tree in a scratch directory: lighttpd.conf takes in
// conf-enabled/*.conf; htdocs, a cgi-bin and a static alias exist.
struct LighttpdTree {
    ScratchDir dir;
    std::string conf = dir.file("lighttpd.conf");
    int port = free_loopback_port();

    explicit LighttpdTree(const std::string& extra = "", bool include_enabled = true) {
        for (const char* sub : {"conf-available", "conf-enabled", "htdocs", "cgi-bin", "static"})
            fs::create_directory(dir.file(sub));
        write_file(conf, "server.modules = ( \"mod_alias\", \"mod_cgi\" )\n"
                         "server.document-root = \"" + dir.path() + "/htdocs/\"\n"
                         "server.bind = \"127.0.0.1\"\n"
                         "server.port = " + std::to_string(port) + "\n"
                         "server.errorlog = \"" + dir.path() + "/error.log\"\n"
                         "server.max-worker = 0\n"
                         "alias.url = ( \"/cgi-bin/\" => \"" + dir.path() + "/cgi-bin/\",\n"
                         "              \"/static/\" => \"" + dir.path() + "/static/\" )\n"
                         "$HTTP[\"url\"] =^ \"/cgi-bin/\" { cgi.assign = ( \"\" => \"\" ) }\n" +
                         extra +
                         (include_enabled ? "include \"" + dir.path() + "/conf-enabled/*.conf\"\n" : ""));
    }
    LighttpdServer server() const { return LighttpdServer({conf}); }
    std::string product_file() const { return dir.file("conf-available/50-tradewell.conf"); }
    std::string product_link() const { return dir.file("conf-enabled/50-tradewell.conf"); }
};

// lighttpd in the foreground on the tree's configuration, stopped with the test.
class RunningLighttpd : public ForegroundServer {
public:
    explicit RunningLighttpd(const LighttpdTree& tree)
        : ForegroundServer("exec lighttpd -D -f '" + tree.conf + "'", tree.port) {}
};

// lighttpd that daemonises itself, kept by a helper process that adopts it
// (a child subreaper) and stops it when the test ends, however it ends.
class DaemonLighttpd {
public:
    explicit DaemonLighttpd(const LighttpdTree& tree) : pid_file_(tree.dir.file("lighttpd.pid")) {
        keeper_ = fork();
        if (keeper_ == 0) {
            sigset_t stop;
            sigemptyset(&stop);
            sigaddset(&stop, SIGTERM);
            sigprocmask(SIG_BLOCK, &stop, nullptr);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            pid_t starter = fork();
            if (starter == 0) {
                sigprocmask(SIG_UNBLOCK, &stop, nullptr);
                execlp("lighttpd", "lighttpd", "-f", tree.conf.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            waitpid(starter, nullptr, 0);
            int signal_number = 0;
            sigwait(&stop, &signal_number);
            pid_t daemon = static_cast<pid_t>(std::atol(read_file(pid_file_).c_str()));
            if (daemon > 0) kill(daemon, SIGTERM);
            while (wait(nullptr) > 0) {
            }
            _exit(0);
        }
        up_ = wait_for_port(tree.port, keeper_);
    }
    ~DaemonLighttpd() {
        kill(keeper_, SIGTERM);
        waitpid(keeper_, nullptr, 0);
    }
    bool up() const { return up_; }
    bool alive() const {
        pid_t daemon = static_cast<pid_t>(std::atol(read_file(pid_file_).c_str()));
        return daemon > 0 && port::process_alive(daemon);  // a zombie until the keeper reaps it
    }

private:
    std::string pid_file_;
    pid_t keeper_ = -1;
    bool up_ = false;
};

std::vector<std::string> urls(const RootReading& reading) {
    std::vector<std::string> found;
    for (const Root& root : reading.roots) found.push_back(root.url + (root.usable ? " usable" : " cgi"));
    return found;
}

TEST(LighttpdServer, RootsAndUserComeFromTheParsedConfiguration) {
    LighttpdTree tree("server.username = \"nobody\"\n");
    LighttpdServer server = tree.server();
    RootReading aliases = server.read_alias_roots();
    ASSERT_TRUE(aliases.found);
    EXPECT_EQ(urls(aliases), (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/static usable"}));
    EXPECT_EQ(aliases.roots[0].directory, tree.dir.file("htdocs"));
    EXPECT_EQ(aliases.roots[1].directory, tree.dir.file("cgi-bin"));
    RootReading cgi = server.read_cgi_roots();
    EXPECT_EQ(urls(cgi), (std::vector<std::string>{"/cgi-bin cgi"}));
    EXPECT_EQ(urls(server.read_cgi_roots()), urls(cgi));  // read again: the same, not doubled
    EXPECT_EQ(server.read_server_user(), "nobody");
    EXPECT_EQ(LighttpdTree().server().read_server_user(), "www-data");
}

TEST(LighttpdServer, CgiBinsAreTheRootsWhereCgiRunsForTheProgram) {
    struct Case {
        const char* what;
        std::string modules;  // replaces the tree's module list
        std::string extra;
        std::vector<std::string> cgi_bins;
    } cases[] = {
        {"url prefix", "", "", {"/cgi-bin"}},
        {"mod_cgi not loaded", "( \"mod_alias\" )", "", {}},
        {"global assign", "", "cgi.assign = ( \"\" => \"\" )\n", {"/", "/cgi-bin", "/static"}},
        {"only .cgi files", "", "$HTTP[\"url\"] =^ \"/static/\" { cgi.assign = ( \".cgi\" => \"\" ) }\n", {"/cgi-bin"}},
        {"regular expression", "", "$HTTP[\"url\"] =~ \"^/stat[a-z]+/\" { cgi.assign = ( \"\" => \"/bin/sh\" ) }\n",
         {"/cgi-bin", "/static"}},
        {"escaped dot", "", "$HTTP[\"url\"] =~ \"^/stat\\.c/\" { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
        {"other field", "", "$HTTP[\"host\"] == \"a\" { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
        {"else branch", "",
         "$HTTP[\"url\"] =^ \"/nothing/\" { } else { cgi.assign = ( \"\" => \"\" ) }\n", {"/cgi-bin"}},
    };
    for (const Case& c : cases) {
        LighttpdTree tree(c.extra);
        if (!c.modules.empty()) {
            std::string text = read_file(tree.conf);
            text.replace(text.find("( \"mod_alias\", \"mod_cgi\" )"), 26, c.modules);
            write_file(tree.conf, text);
        }
        RootReading cgi = tree.server().read_cgi_roots();
        ASSERT_TRUE(cgi.found) << c.what;
        std::vector<std::string> found;
        for (const Root& root : cgi.roots) found.push_back(root.url);
        EXPECT_EQ(found, c.cgi_bins) << c.what;
    }
}

TEST(LighttpdServer, AnUnreadableConfigurationFindsNothingAndWritesNothing) {
    LighttpdTree tree;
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

    EXPECT_EQ(urls(server.read_alias_roots()),
              (std::vector<std::string>{"/ usable", "/cgi-bin cgi", "/static usable", "/shop usable", "/shopcgi cgi"}));
    EXPECT_EQ(urls(server.read_cgi_roots()), (std::vector<std::string>{"/cgi-bin cgi", "/shopcgi cgi"}));
    EXPECT_TRUE(fs::is_symlink(tree.product_link()));
    EXPECT_EQ(fs::read_symlink(tree.product_link()), "../conf-available/50-tradewell.conf");
}

TEST(LighttpdServer, ADaemonIsToldToReloadAndServesTheNewRootAtOnce) {
    LighttpdTree tree;
    write_file(tree.conf, read_file(tree.conf) + "server.pid-file = \"" + tree.dir.file("lighttpd.pid") + "\"\n");
    write_file(tree.dir.file("static/page.html"), "static page\n");
    DaemonLighttpd running(tree);
    ASSERT_TRUE(running.up());
    RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
    EXPECT_TRUE(outcome.written) << outcome.note;
    EXPECT_TRUE(outcome.reloaded) << outcome.note;
    EXPECT_TRUE(running.alive());
    EXPECT_EQ(http_request(tree.port, "GET", "/shop/page.html").body, "static page\n");
}

TEST(LighttpdServer, AReloadTheServerDoesNotSurviveIsNoSuccessAndSaysWhy) {
    // The daemon drops to nobody, who cannot read the product's file that
    // root's check read well: the restart fails.
    LighttpdTree tree("server.username = \"nobody\"\nserver.groupname = \"nogroup\"\n");
    chmod(tree.dir.path().c_str(), 0755);
    write_file(tree.conf, read_file(tree.conf) + "server.pid-file = \"" + tree.dir.file("lighttpd.pid") + "\"\n");
    write_file(tree.dir.file("error.log"), "");
    chown(tree.dir.file("error.log").c_str(), 65534, 65534);
    DaemonLighttpd running(tree);
    ASSERT_TRUE(running.up());
    fs::permissions(tree.dir.file("conf-available"), fs::perms::owner_all);
    RootWrite outcome = tree.server().add_alias_root("/shop", tree.dir.file("static"));
    EXPECT_TRUE(outcome.written) << outcome.note;
    EXPECT_FALSE(outcome.reloaded);
    EXPECT_NE(outcome.note.find("lighttpd stopped when it was told to reload"), std::string::npos) << outcome.note;
    EXPECT_NE(outcome.note.find("server stopped"), std::string::npos) << outcome.note;  // quoted from its log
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
    EXPECT_FALSE(server.add_cgi_root("/shop", tree.dir.file("cgi-bin")).written);
    EXPECT_EQ(read_file(tree.product_file()), before);
    EXPECT_TRUE(fs::is_symlink(tree.product_link()));
    EXPECT_EQ(http_get_until(tree.port, "/shop/", 403).status, 403);  // no index: the old alias still serves
}

TEST(LighttpdServer, AWriteCountsOnlyWhenTheServerTakesTheFileIn) {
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
        {"shop", tree.dir.file("static")},       {"/sh op", tree.dir.file("static")},
        {"/a/../b", tree.dir.file("static")},    {"/a\"b", tree.dir.file("static")},
        {"/shop", "relative/dir"},               {"/shop", tree.dir.file("a\"b")},
        {"/shop", tree.dir.file("a$b")},         {"/shop", tree.dir.file("a\nb")},
        {"/shop", tree.dir.file("../x")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(tree.server().add_alias_root(c.url, c.directory).written) << c.url << " " << c.directory;
        EXPECT_FALSE(file_exists(tree.product_file())) << c.url << " " << c.directory;
    }
}

}  // namespace
}  // namespace installer
