// The request front end seen from the web server: method, header lines,
// dispatch, the answer bytes and the exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

struct FrontCase {
  const char* name;
  std::string method;
  std::string body;
  std::string expected;  // exact answer bytes
};

TEST(Front, AnswersByRequest) {
  const std::string header = answer_header();
  const std::string version = crlf("Ok\nVelcora Tradewell 3.41 (POSIX)\n");
  const FrontCase cases[] = {
      {"empty body", "POST", "", crlf("\nCongratulations! Script is successfuly runned by browser\n")},
      {"version", "POST", request_body({"x", "y", "C:/shop/db", "VERSION"}), header + version},
      {"crlf lines", "POST", "x\r\ny\r\nC:/shop/db\r\nVERSION\r\n", header + version},
      {"check", "POST", request_body({"x", "y", "db", "CHECK", "anything"}), header + crlf("Ok\n")},
      {"check without argument", "POST", request_body({"x", "y", "db", "CHECK"}), header + crlf("Ok\n")},
      {"lower case", "POST", request_body({"x", "y", "db", "check"}),
       header + crlf("Command 'check' is not implemented\n")},
      {"trailing blank", "POST", request_body({"x", "y", "db", "CHECK "}),
       header + crlf("Command 'CHECK ' is not implemented\n")},
      {"three lines", "POST", request_body({"x", "y", "db"}), header + crlf("Command '' is not implemented\n")},
      {"one line", "POST", "x", header + crlf("Command '' is not implemented\n")},
      {"long command cut to 31", "POST", request_body({"x", "y", "db", std::string(40, 'C'), "next"}),
       header + crlf("Command '" + std::string(31, 'C') + "' is not implemented\n")},
      {"no trailing line feed", "POST", "x\ny\ndb\nVERSION", header + version},
  };
  for (const FrontCase& c : cases) {
    ScratchDir dir;
    ProcessResult run = run_shop_request({.body = c.body, .method = c.method, .cwd = dir.path()});
    EXPECT_EQ(run.out, c.expected) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name << ": the front end writes no file";
  }
}

// A body over the request limit is refused after the header: its command
// does not run, so NEWUSER creates no table. Bytes are counted as they come,
// "\r\n" as two.
TEST(Front, RequestBodyLimit) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string line_end;
    std::size_t body_bytes;
    bool refused;
  };
  const std::map<std::string, std::string> limit_300 = {{"TRADEWELL_MAX_REQUEST_BYTES", "300"}};
  const Case cases[] = {
      {"default, at the limit", {}, "\n", 1048576, false},
      {"default, one byte over", {}, "\n", 1048577, true},
      {"configured, at the limit", limit_300, "\n", 300, false},
      {"configured, one byte over", limit_300, "\n", 301, true},
      {"carriage returns count", limit_300, "\r\n", 301, true},
      {"malformed limit keeps the default", {{"TRADEWELL_MAX_REQUEST_BYTES", "300x"}}, "\n", 301, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("db"));
    std::string body;
    for (const char* line : {"x", "y", "db", "NEWUSER", "bob", "secret", "name=Bob"}) body += line + c.line_end;
    const std::string filler = "note=";
    body += filler + std::string(c.body_bytes - body.size() - filler.size() - c.line_end.size(), 'n') + c.line_end;
    ASSERT_EQ(body.size(), c.body_bytes) << c.name;
    ProcessResult run = run_shop_request({.body = body, .cwd = dir.path(), .env = c.env});
    const std::string limit = c.env.empty() || c.env.begin()->second == "300x" ? "1048576" : "300";
    EXPECT_EQ(run.status, 0) << c.name;
    if (c.refused) {
      EXPECT_EQ(run.out, answer_header() + crlf("Request is longer than " + limit + " bytes\n")) << c.name;
      EXPECT_EQ(
          log_lines(read_file(dir.file("db/error_log"))),
          std::vector<std::string>{"unknown INTERNAL failed. Request NEWUSER is longer than " + limit + " bytes."})
          << c.name;
      EXPECT_FALSE(std::filesystem::exists(dir.file("db/user.dbf"))) << c.name;
    } else {
      EXPECT_EQ(answer_text(run).substr(0, 3), "Ok\n") << c.name;
      EXPECT_TRUE(std::filesystem::exists(dir.file("db/user.dbf"))) << c.name;
    }
  }
}

TEST(Front, LeadingNulIsTheLengthCheck) {
  ScratchDir dir;
  ProcessResult run = run_shop_request({.body = std::string("x\ny\n\0db\nVERSION\n", 16), .cwd = dir.path()});
  EXPECT_EQ(run.out, crlf("ASSERT: LEN < 0\n"));  // before the answer header
  EXPECT_EQ(read_file(dir.file("error.log")), crlf("ASSERT: LEN < 0\n\n"));
}

TEST(Front, GarbageGetsAnOrdinaryAnswer) {
  std::string garbage;
  std::srand(7);
  for (int i = 0; i < 200000; ++i) garbage += static_cast<char>(1 + std::rand() % 255);
  std::string huge_line(3 << 20, 'd');
  for (const std::string& body : {garbage, "x\ny\n" + huge_line + "\nVERSION\n", "x\ny\n" + huge_line}) {
    ScratchDir dir;
    ProcessResult run = run_shop_request({.body = body, .cwd = dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, answer_header().size()), answer_header());
    EXPECT_NE(run.out.find("\r\n", answer_header().size()), std::string::npos);
  }
}

TEST(SelfTest, AnyOtherMethodGetsThePage) {
  for (const std::string method : {"GET", "post", "HEAD", ""}) {
    ScratchDir dir;
    ProcessResult run = run_shop_request(
        {.body = "x\ny\ndb\nVERSION\n", .method = method, .cwd = dir.path(), .env = {{"QUERY_STRING", ""}}});
    EXPECT_EQ(run.status, 0) << method;
    EXPECT_EQ(run.out.rfind("Content-type: text/html\r\n\r\n<HTML>\r\n", 0), 0u) << method;
    EXPECT_NE(run.out.find("passed\r\n<!-- TEST PASSED -->\r\n"), std::string::npos) << method;
    EXPECT_EQ(run.out.find("TEST FAILED"), std::string::npos) << method;
    EXPECT_NE(run.out.find("<B>QUERY_STRING</B>\r\n </FONT>\r\n </TD>\r\n  <TD ALIGN=\"LEFT\">\r\n"
                           " <FONT FACE=\"Arial, Helvetica\" SIZE=2>\r\n&nbsp;\r\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("<B>CGI script argv[0]</B>"), std::string::npos);
    EXPECT_NE(run.out.find(shop_binary() + "\r\n"), std::string::npos) << "argv[0] as started";
    EXPECT_NE(run.out.find(std::filesystem::canonical(dir.path()).string() + "\r\n"), std::string::npos)
        << "working directory";
    EXPECT_EQ(run.out.substr(run.out.size() - 18), "</BODY>\r\n</HTML>\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(SelfTest, RequestTextsAreEscaped) {
  ProcessResult run = run_shop_request({.method = "GET", .env = {{"HTTP_USER_AGENT", "<script>x&\"</script>"}}});
  EXPECT_NE(run.out.find("&lt;script&gt;x&amp;&quot;&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(run.out.find("<script>"), std::string::npos);
}

// The environment section names every variable, but shows the values only of
// those that describe the request: not the merchant's settings for the
// program, not what the server keeps for itself, not the client's
// credentials.
TEST(SelfTest, ValuesShownAreTheRequestsOnly) {
  struct Case {
    std::string name;
    std::string value;
    bool shown;
  };
  const Case cases[] = {
      {"QUERY_STRING", "q=value-of-the-query", true},
      {"REMOTE_ADDR", "127.0.0.99", true},
      {"SERVER_SOFTWARE", "lighttpd/value-of-the-server", true},
      {"HTTP_USER_AGENT", "value-of-the-agent", true},
      {"HTTP_ACCEPT_LANGUAGE", "value-of-the-language", true},
      {"TRADEWELL_DATABASE_ROOT", "/srv/value-of-the-root", false},
      {"TRADEWELL_MAIL_SERVERS", "value-of-the-mail-servers", false},
      {"TRADEWELL_MAX_ORDER_LINES", "4242", false},
      {"SHOP_DB_PASSWORD", "value-of-a-SetEnv-secret", false},
      {"SSL_SERVER_KEY", "value-of-a-server-key", false},
      {"HTTP_COOKIE", "session=value-of-the-cookie", false},
      {"HTTP_AUTHORIZATION", "Basic value-of-the-credentials", false},
      {"HTTP_PROXY_AUTHORIZATION", "Basic value-of-the-proxy-credentials", false},
  };
  std::map<std::string, std::string> env;
  for (const Case& c : cases) env[c.name] = c.value;
  ProcessResult run = run_shop_request({.method = "GET", .env = env});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string value_cell =
      "</B>\r\n </FONT>\r\n </TD>\r\n  <TD ALIGN=\"LEFT\">\r\n"
      " <FONT FACE=\"Arial, Helvetica\" SIZE=2>\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = c.shown ? c.value : "<I>(not shown)</I>";
    EXPECT_NE(run.out.find("<B>" + c.name + value_cell + shown + "\r\n"), std::string::npos);
    if (!c.shown) {
      EXPECT_EQ(run.out.find(c.value), std::string::npos);
    }
  }
}

TEST(SelfTest, ForbiddenSocketsFailTheTest) {
  ProcessResult run = run_shop_request({.method = "GET", .wrapper = {built_program("deny_syscall"), "socket"}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("<FONT FACE=\"Arial, Helvetica\" SIZE=2 COLOR=\"#FF0000\">\r\n"
                         "failed: <!-- TEST FAILED -->\r\n "),
            std::string::npos)
      << run.out.substr(0, 3000);
  EXPECT_NE(run.out.find("libc.so.6 couldn't be loaded by your Web Server<br>\r\n"
                         "Error message: 'Permission denied'<br>\r\n"
                         "Probably you need to change permissions for this file to allow Web Server load it\r\n"
                         "</FONT>\r\n"),
            std::string::npos);
  EXPECT_EQ(run.out.find("TEST PASSED"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 9), "</HTML>\r\n");
}

TEST(SelfTest, FailedVersionQueryStillClosesThePage) {
  ProcessResult run = run_shop_request({.method = "GET", .wrapper = {built_program("deny_syscall"), "uname"}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("<P>\r\nError happends: 13 <HR NOSHADE WIDTH=\"80%\">\r\n"), std::string::npos)
      << run.out.substr(0, 3000);
  for (const char* left_out : {"Script is running under", "Winsock DLL loading test", "<B>Environment</B>"})
    EXPECT_EQ(run.out.find(left_out), std::string::npos) << left_out;
  EXPECT_EQ(run.out.substr(run.out.size() - 9), "</HTML>\r\n");
}

}  // namespace
