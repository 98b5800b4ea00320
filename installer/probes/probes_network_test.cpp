// The three probes against real servers on loopback: lighttpd, lighttpd
// running the shop program, and a canned server for answers lighttpd will
// not give on cue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "installer/port/async_socket.h"
#include "installer/port/poll_event_loop.h"
#include "installer/probes/name_check.h"
#include "installer/probes/program_probe.h"
#include "installer/probes/server_probe.h"
#include "installer/probes/server_verdict.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/lighttpd.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace installer::probes {
namespace {

// A label of 64 characters: longer than the 63 that a DNS label may have, so
// the C library refuses the name on the spot and no query leaves the machine.
const std::string kNameThatCannotResolve = std::string(64, 'a') + ".invalid";

// Short waits keep the tests that time out quick.
constexpr double kShortWait = 0.5;
constexpr double kGenerousWait = 20;

const std::map<std::string, std::string> kShopEnvironment = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// "lighttpd/1.4.69 (ssl) - a light and fast webserver" -> "1.4.69"
std::string installed_lighttpd_version() {
  ProcessResult run = run_process({{"/usr/sbin/lighttpd", "-v"}, inherited_environment(), "", ""});
  std::string out = run.out;
  std::size_t slash = out.find('/');
  if (slash == std::string::npos) return "?";
  return out.substr(slash + 1, out.find(' ', slash) - slash - 1);
}

TEST(ServerProbe, LighttpdWithItsOwnOrAnotherServerTag) {
  struct Case {
    std::string tag;  // empty: lighttpd's own Server header
    std::string expected_value;
    bool unknown;
    std::string version;
  };
  const std::string own_version = installed_lighttpd_version();
  const Case cases[] = {
      {"", "lighttpd/" + own_version, false, own_version},
      {"Microsoft-IIS/4.0", "Microsoft-IIS/4.0", false, "4.0"},
      {"Microsoft-IIS/3.0", "Microsoft-IIS/3.0", false, "3.0"},
      {"Caddy/2.6.2", "Caddy/2.6.2", true, "0"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Lighttpd server(dir.path(), {}, {}, c.tag.empty() ? "" : "server.tag = \"" + c.tag + "\"\n");
    ASSERT_TRUE(server.ok()) << server.error_log();
    port::PollEventLoop loop;
    ServerAnswer probe = ServerProbe(loop, kGenerousWait).ask("127.0.0.1", std::to_string(server.port()));
    EXPECT_TRUE(probe.found) << c.tag;
    EXPECT_EQ(probe.server, c.expected_value);
    ServerIdentity identity = identify_server(probe.server);
    EXPECT_EQ(identity.unknown, c.unknown) << c.tag;
    EXPECT_EQ(identity.version, c.version) << c.tag;
  }
}

TEST(ServerProbe, KeepsTheHeadOfAnswersOfAnyLength) {
  const std::string filler(2000, 'x');
  struct Case {
    const char* name;
    std::string answer;
    std::string expected_value;
  };
  const Case cases[] = {
      {"long page, Server in the first block",
       "HTTP/1.0 404 Not Found\r\nServer: Microsoft-IIS/4.0\r\nContent-Type: text/html\r\n\r\n" + filler,
       "Microsoft-IIS/4.0"},
      {"long head, Server after the first block",
       "HTTP/1.0 200 OK\r\nX-Padding: " + filler + "\r\nServer: lighttpd/1.4.69\r\n\r\n" + filler, "lighttpd/1.4.69"},
      {"Server only in the body", "HTTP/1.0 200 OK\r\n\r\n" + filler + "\r\nServer: Microsoft-IIS/4.0\r\n", ""},
      {"not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n", ""},
      {"closed without a word", "", ""},
  };
  for (const Case& c : cases) {
    CannedHttpServer server(c.answer);
    port::PollEventLoop loop;
    ServerAnswer probe = ServerProbe(loop, kGenerousWait).ask("127.0.0.1", std::to_string(server.port()));
    EXPECT_TRUE(probe.found) << c.name;
    EXPECT_EQ(probe.server, c.expected_value) << c.name;
  }
}

TEST(ServerProbe, SendsAWellFormedRequest) {
  CannedHttpServer server("HTTP/1.0 200 OK\r\nServer: lighttpd/1.4.69\r\n\r\n");
  port::PollEventLoop loop;
  std::string port_text = std::to_string(server.port());
  ASSERT_TRUE(ServerProbe(loop, kGenerousWait).ask("localhost", port_text).found);
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET / HTTP/1.0\r\nHost: localhost:" + port_text + "\r\n\r\n"});
}

TEST(ServerProbe, NothingFoundWhereNoServerAnswers) {
  CannedHttpServer silent("", true);
  struct Case {
    const char* name;
    std::string host;
    std::string port;
  };
  const Case cases[] = {
      {"closed port", "127.0.0.1", std::to_string(free_loopback_port())},
      {"listener that never answers", "127.0.0.1", std::to_string(silent.port())},
      {"name that does not resolve", kNameThatCannotResolve, "80"},
      {"port that is not a number", "127.0.0.1", "8o"},
  };
  for (const Case& c : cases) {
    port::PollEventLoop loop;
    ServerAnswer probe = ServerProbe(loop, kShortWait).ask(c.host, c.port);
    EXPECT_FALSE(probe.found) << c.name;
    EXPECT_EQ(probe.server, "") << c.name;
  }
}

// lighttpd with the shop as CGI, the shop under a sandbox that forbids
// sockets, and the shop's file lying in the document root, served as it is.
class ProgramRequestThroughLighttpd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string denied = dir.file("denied-shop");
    write_file(denied, "#!/bin/sh\nexec '" + built_program("deny_syscall") + "' socket '" + shop_binary() + "'\n");
    chmod(denied.c_str(), 0755);
    server = std::make_unique<Lighttpd>(
        dir.path(), std::map<std::string, std::string>{{"shop", shop_binary()}, {"denied-shop", denied}},
        kShopEnvironment);
    ASSERT_TRUE(server->ok()) << server->error_log();
    std::filesystem::copy_file(shop_binary(), dir.file("htdocs/shop"));
    // The stretch of the program file that carries the marker texts, as
    // a small file: served whole, it puts them into the answer.
    std::string image = read_file(shop_binary());
    std::size_t marker = image.find("<!-- TEST PASSED -->");
    ASSERT_NE(marker, std::string::npos);
    std::size_t from = marker > 4096 ? marker - 4096 : 0;
    write_file(dir.file("htdocs/shop-part"), image.substr(from, 8192));
  }

  ScratchDir dir;
  std::unique_ptr<Lighttpd> server;
};

TEST_F(ProgramRequestThroughLighttpd, ClassifiesThePageThatComesBack) {
  struct Case {
    const char* path;
    ProgramCheck expected;
  };
  const Case cases[] = {
      {"/cgi-bin/shop", kPassed}, {"/cgi-bin/denied-shop", kFailed},
      {"/shop", kNoMarker},  // the program file itself, not run
      {"/shop-part", kNoMarker},  {"/cgi-bin/missing", kNoMarker},
  };
  for (const Case& c : cases) {
    port::PollEventLoop loop;
    std::string received;
    ProgramCheck result =
        ProgramProbe(loop, kGenerousWait).request("127.0.0.1", std::to_string(server->port()), c.path, received);
    EXPECT_EQ(result, c.expected) << c.path << "\n" << received.substr(0, 2000);
    EXPECT_EQ(received.rfind("HTTP/1.0 ", 0), 0u) << c.path;  // the whole answer, status line included
  }
}

TEST_F(ProgramRequestThroughLighttpd, StoppedServerGivesNoPage) {
  std::string port_text = std::to_string(server->port());
  server.reset();
  port::PollEventLoop loop;
  std::string received = "stale";
  EXPECT_EQ(ProgramProbe(loop, kShortWait).request("127.0.0.1", port_text, "/cgi-bin/shop", received), kNoPage);
  EXPECT_EQ(received, "");
}

TEST(ProgramProbe, NoPageWithoutACompleteAnswer) {
  CannedHttpServer silent("", true);
  struct Case {
    const char* name;
    std::string host;
    std::string port;
    std::string path;
  };
  const Case cases[] = {
      {"listener that never answers", "127.0.0.1", std::to_string(silent.port()), "/cgi-bin/shop"},
      {"name that does not resolve", kNameThatCannotResolve, "80", "/cgi-bin/shop"},
      {"path that would split the request", "127.0.0.1", std::to_string(silent.port()), "/cgi-bin/shop\r\nX: y"},
  };
  for (const Case& c : cases) {
    port::PollEventLoop loop;
    std::string received;
    EXPECT_EQ(ProgramProbe(loop, kShortWait).request(c.host, c.port, c.path, received), kNoPage) << c.name;
  }
  // Only the first case may have reached the server, with a well-formed request.
  EXPECT_EQ(silent.requests(), std::vector<std::string>{"GET /cgi-bin/shop HTTP/1.0\r\nHost: 127.0.0.1:" +
                                                        std::to_string(silent.port()) + "\r\n\r\n"});
}

TEST(ProgramProbe, BothMarkersCountAsPassed) {
  CannedHttpServer server("HTTP/1.0 200 OK\r\n\r\n<!-- TEST FAILED -->\n<!-- TEST PASSED -->\n");
  port::PollEventLoop loop;
  std::string received;
  EXPECT_EQ(ProgramProbe(loop, kGenerousWait).request("127.0.0.1", std::to_string(server.port()), "/x", received),
            kPassed);
}

TEST(NameCheck, NamesThatReachThisMachineAndNamesThatDoNot) {
  struct Case {
    std::string name;
    bool expected;
  };
  const Case cases[] = {
      {"localhost", true},
      {"127.0.0.1", true},
      {kNameThatCannotResolve, false},
      // An address of no machine here: binding to it fails before any
      // packet could be sent.
      {"192.0.2.1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    port::PollEventLoop loop;
    EXPECT_EQ(NameCheck(loop, kGenerousWait).reaches_this_machine(c.name), c.expected) << c.name;
  }
}

std::set<std::string> names_in_hosts_file() {
  std::istringstream hosts(read_file("/etc/hosts"));
  std::set<std::string> names;
  for (std::string line; std::getline(hosts, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    words >> word;  // the address
    while (words >> word) names.insert(word);
  }
  return names;
}

TEST(NameCheck, ThisMachinesOwnName) {
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  // Looked up only when the hosts file knows it: a name server must not be asked.
  if (!names_in_hosts_file().contains(name)) GTEST_SKIP() << name << " is not in the hosts file";
  std::string address = port::resolve_ipv4(name);
  ASSERT_FALSE(address.empty()) << name << " does not resolve here";
  // Tests listen on loopback addresses only.
  if (address.rfind("127.", 0) != 0) GTEST_SKIP() << name << " is " << address << ", not a loopback address";
  port::PollEventLoop loop;
  EXPECT_TRUE(NameCheck(loop, kGenerousWait).reaches_this_machine(name));
}

}  // namespace
}  // namespace installer::probes
