// shop as a CGI program of a real lighttpd on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

// Each test gets a fresh scratch directory and a lighttpd that serves shop_binary() as the CGI
// program "shop", with leak detection turned off in the program's environment; dir is declared
// before server so its path exists when the server starts, and it is destroyed after the server.
class FrontThroughLighttpd : public ::testing::Test {
 protected:
  ScratchDir dir;
  Lighttpd server{dir.path(), {{"shop", shop_binary()}}, {{"ASAN_OPTIONS", "detect_leaks=0"}}};
};

TEST_F(FrontThroughLighttpd, SelfTestPagePasses) {
  // ASSERT stops the test at once and prints the server's error log when lighttpd did not start.
  ASSERT_TRUE(server.ok()) << server.error_log();
  // A GET with no body gets the HTML self-test page that lists the CGI variables, REQUEST_METHOD
  // among them.
  HttpResponse page = http_request(server.port(), "GET", "/cgi-bin/shop");
  EXPECT_EQ(page.status, 200) << page.headers;
  EXPECT_NE(page.headers.find("Content-type: text/html"), std::string::npos) << page.headers;
  EXPECT_NE(page.body.find("<!-- TEST PASSED -->"), std::string::npos);
  EXPECT_NE(page.body.find("<B>REQUEST_METHOD</B>"), std::string::npos);
}

TEST_F(FrontThroughLighttpd, VersionRequest) {
  ASSERT_TRUE(server.ok()) << server.error_log();
  // The body lines are "x", "y", the database directory ending in "/" and the command; VERSION
  // needs nothing stored.
  HttpResponse answer =
      http_request(server.port(), "POST", "/cgi-bin/shop", request_body({"x", "y", dir.path() + "/", "VERSION"}));
  EXPECT_EQ(answer.status, 200);
  // The expected body is the part of answer_header() after its blank line, followed by the reply
  // text with each "\n" turned into "\r\n" by crlf().
  EXPECT_EQ(answer.body, answer_header().substr(answer_header().find("\r\n\r\n") + 4) +
                             crlf("Ok\nVelcora Tradewell 3.41 (POSIX)\n"));
}

TEST_F(FrontThroughLighttpd, TwentyRequestsAtOnce) {
  ASSERT_TRUE(server.ok()) << server.error_log();
  std::vector<std::future<HttpResponse>> answers;
  // Twenty threads post at the same time; i is copied so each CHECK carries its own number, while
  // server and dir are shared by reference, which holds because every future is read before the
  // test ends.
  for (int i = 0; i < 20; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      return http_request(server.port(), "POST", "/cgi-bin/shop",
                          request_body({"x", "y", dir.path() + "/", "CHECK", std::to_string(i)}));
    }));
  for (auto& answer : answers) {
    HttpResponse response = answer.get();
    EXPECT_EQ(response.status, 200);
    // Only the last four bytes are checked, so any reply ending in "Ok\r\n" passes.
    EXPECT_EQ(response.body.substr(response.body.size() - 4), "Ok\r\n");
  }
}

}  // namespace
