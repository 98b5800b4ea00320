/*
 * Drives check_server with a real name check and server probe against a loopback lighttpd whose
 * Server header is set by its server.tag line. For each case it compares the pass flag, the
 * message and the status texts passed to the callback, in order. The first test walks three
 * outcomes: a name that resolves and has a listening server, a name refused before any lookup, and
 * a port with nothing listening. The second test checks what a passing run carries: the raw Server
 * value, the version read from it, one memo line and the summary text.
 */
#include "installer/probes/check_server.h"

#include <gtest/gtest.h>

#include <vector>

#include "installer/port/poll_event_loop.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"

namespace installer::probes {
namespace {

// A 64-character label is longer than the 63 a DNS label may hold.
const std::string kNameThatCannotResolve = std::string(64, 'a') + ".invalid";  // refused without a DNS query

TEST(ServerCheck, StepOutcomesWithTheirStatusLinesAndMessages) {
  ScratchDir dir;
  Lighttpd server(dir.path(), {}, {}, "server.tag = \"Microsoft-IIS/4.0\"\n");
  ASSERT_TRUE(server.ok()) << server.error_log();
  const std::string port = std::to_string(server.port());
  // A free port has no listener, so detection finds no server there.
  const std::string closed_port = std::to_string(free_loopback_port());
  const std::string verifying = "Verifying computer name..";
  const std::string detecting = "Detecting type of the WWW server istalled on this computer..";
  struct Case {
    std::string name;
    std::string port;
    bool passed;
    std::string message;
    std::vector<std::string> statuses;
  };
  // A pass ends with an empty status, which clears the line. An unresolvable name clears after the
  // first step and never reaches detection. A closed port leaves the detecting text as the last
  // status.
  const Case cases[] = {
      {"localhost", port, true, "", {verifying, detecting, ""}},
      {kNameThatCannotResolve,
       port,
       false,
       kNameThatCannotResolve + " is a not valid name of this computer.",
       {verifying, ""}},
      {"localhost",
       closed_port,
       false,
       "No web servers runned on port " + closed_port + "\n\rTry another port",
       {verifying, detecting}},
  };
  for (const Case& c : cases) {
    // Each case builds its own loop and probes, so no socket or state carries over from one case
    // to the next.
    port::PollEventLoop loop;
    // Ten seconds bounds each network step, so a case that hangs still ends.
    NameCheck verify(loop, 10);
    ServerProbe detect(loop, 10);
    std::vector<std::string> statuses;
    ServerCheck result = check_server(verify, detect, c.name, c.port, "admin@example.com",
                                      [&](const std::string& text) { statuses.push_back(text); });
    EXPECT_EQ(result.passed, c.passed) << c.name << ":" << c.port;
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(statuses, c.statuses);
  }
}

TEST(ServerCheck, PassedStepCarriesTheVerdictAndTheSummary) {
  ScratchDir dir;
  Lighttpd server(dir.path(), {}, {}, "server.tag = \"Microsoft-IIS/3.0\"\n");
  ASSERT_TRUE(server.ok()) << server.error_log();
  port::PollEventLoop loop;
  NameCheck verify(loop, 10);
  ServerProbe detect(loop, 10);
  ServerCheck result = check_server(verify, detect, "localhost", std::to_string(server.port()), "admin@example.com",
                                    [](const std::string&) {});
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_EQ(result.server_value, "Microsoft-IIS/3.0");
  EXPECT_FALSE(result.server.unknown);
  // The version is expected to be the text after the slash in "Microsoft-IIS/3.0".
  EXPECT_EQ(result.server.version, "3.0");
  ASSERT_EQ(result.verdict.memo_lines.size(), 1u);
  EXPECT_NE(result.verdict.memo_lines[0].find("Microsoft Internet Information Server version 3.0 is running"),
            std::string::npos);
  // The summary lines are joined by CR LF, and the last line has none.
  EXPECT_EQ(result.summary,
            "Host: localhost\r\nAdmin email: admin@example.com\r\nWeb server: Microsoft-IIS/3.0\r\n"
            "Tradewell version: 3.41");
}

}  // namespace
}  // namespace installer::probes
