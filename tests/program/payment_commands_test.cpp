// VALIDATE_SIMPLE and VALIDATE_CYBERCASH run as the web server runs them,
// the latter against the test payment server on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <regex>

#include "tests/support/loopback_port.h"
#include "tests/support/payment_server.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

// Written to merchant_conf by the fixture and searched for in the debug log, where it must never
// appear.
const std::string kMerchantKey = "k3y of the merchant, not to be logged";
// Amount, card number, name, address, city, state, zip, country and expiry, in the order the
// server sees them as amount to card-exp.
const std::vector<std::string> kCard = {
    "12.50", "4111 1111 1111 1111", "Ann Example", "1 Secret Lane", "Hiddenville", "HS", "90210", "Utopia", "12/99"};

std::vector<std::string> request_lines(const std::string& dir, const std::string& command,
                                       const std::vector<std::string>& arguments) {
  // The third line is the database directory, given with a trailing slash; the command and its
  // arguments follow.
  std::vector<std::string> lines = {"x", "y", dir + "/", command};
  lines.insert(lines.end(), arguments.begin(), arguments.end());
  return lines;
}

TEST(ValidateSimple, CardNumbers) {
  ScratchDir dir;
  // Spaces, dashes and a trailing tab are ignored, and an all-zero number passes since its digit
  // sum is 0. An empty or missing number fails. <THAT'S EOF> in place of the amount ends the
  // request before the number is read.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"1", "4111 1111 1111 1111", "name"}, "Ok"},
      {{"1", "4111-1111-1111-1111"}, "Ok"},
      {{"1", "4222222222222"}, "Ok"},
      {{"1", "0000 0000 0000 0000 \t"}, "Ok"},
      {{"1", "4111111111111112"}, "Credit card number did not pass LUH-10 checksum\n"},
      {{"1", "41111111111111110"}, "Credit card number did not pass LUH-10 checksum\n"},
      {{"1", "411111111111"}, "Credit card number did not pass LUH-10 checksum\n"},
      {{"1", ""}, "Credit card number did not pass LUH-10 checksum\n"},
      {{"1"}, "Credit card number did not pass LUH-10 checksum\n"},
      {{"<THAT'S EOF>", "4111111111111111"}, "Credit card number did not pass LUH-10 checksum\n"},
  };
  for (const auto& [arguments, answer] : cases) {
    ProcessResult run =
        run_shop_request({.body = request_body(request_lines(dir.path(), "VALIDATE_SIMPLE", arguments))});
    // A passing number answers Ok with no line end, and a failing one answers the message with its
    // line end. arguments.back() labels the case.
    EXPECT_EQ(run.out, answer_header() + crlf(answer)) << arguments.back();
    EXPECT_EQ(run.status, 0);
  }
}

// Each test gets its own scratch directory and payment server, and the constructor writes a
// working configuration before the test body runs.
class ValidateCybercash : public ::testing::Test {
 protected:
  ValidateCybercash() { write_conf(""); }

  // A configuration for the test server, followed by `extra` lines (a later
  // line replaces an earlier one of the same key).
  void write_conf(const std::string& extra) {
    // The host points at the test server's port. DEBUG_LEVEL 5 with DEBUG_FILE in the scratch
    // directory gives the tests a debug log to read.
    write_file(dir.file("merchant_conf"),
               "# test payment server\n"
               "CCPS_HOST http://127.0.0.1:" +
                   std::to_string(server.port()) +
                   "/ccpay\n"
                   "CYBERCASH_ID shop42\n"
                   "MERCHANT_KEY " +
                   kMerchantKey +
                   "\n"
                   "DEBUG_FILE " +
                   log_path() +
                   "\n"
                   "DEBUG_LEVEL 5\n" +
                   extra);
  }

  ProcessResult validate(const std::vector<std::string>& card = kCard) {
    return run_shop_request({.body = request_body(request_lines(dir.path(), "VALIDATE_CYBERCASH", card))});
  }

  std::string log_path() const { return dir.file("mck.log"); }

  // The raw text is given back for every request until another responder is set.
  void answer_with(std::string raw) {
    server.set_responder([raw](const ReceivedRequest&) { return raw; });
  }
  // A reply built by the test server from the pairs; the shape can spoil it, for instance its MAC.
  void answer_with(const Pairs& pairs, ReplyShape shape = {}) { answer_with(server.protected_answer(pairs, shape)); }

  ScratchDir dir;
  // The server holds the same merchant key, which lets it open requests and build replies the
  // client accepts.
  PaymentServer server{kMerchantKey};
};

TEST_F(ValidateCybercash, ServerStatuses) {
  // success and success-duplicate answer Ok. The other statuses here, including a differently
  // cased one, answer with MErrMsg, and failure-soft without a message gets a fixed text.
  const std::pair<Pairs, std::string> cases[] = {
      {{{"MStatus", "success"}}, "Ok\n"},
      {{{"MStatus", "success-duplicate"}, {"MErrMsg", "seen before"}}, "Ok\n"},
      {{{"MStatus", "failure-hard"}, {"MErrMsg", "Card declined: limit & more"}}, "Card declined: limit & more\n"},
      {{{"MStatus", "Success"}, {"MErrMsg", "status is case-sensitive"}}, "status is case-sensitive\n"},
      {{{"MErrMsg", "no status at all"}}, "no status at all\n"},
      {{{"MStatus", "failure-soft"}}, "Problem at the Cash Register\n"},
  };
  for (const auto& [pairs, answer] : cases) {
    answer_with(pairs);
    ProcessResult run = validate();
    EXPECT_EQ(run.out, answer_header() + crlf(answer)) << answer;
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(ValidateCybercash, TheRequestAsTheServerSeesIt) {
  std::time_t before = std::time(nullptr);
  std::vector<std::string> card = kCard;
  card[3] = "";    // an empty line still gives its pair
  card.resize(8);  // and so does a missing one
  ASSERT_EQ(validate(card).out, answer_header() + crlf("Ok\n"));
  std::time_t after = std::time(nullptr);

  std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& request = requests[0];
  // The path adds cr21api.cgi/mauthonly and the CYBERCASH_ID to the configured /ccpay.
  EXPECT_EQ(request.request_line, "POST /ccpay/cr21api.cgi/mauthonly/shop42 HTTP/1.0");
  EXPECT_EQ(request.headers,
            (std::vector<std::string>{"User-Agent: CCMCK-3.2.0.2", "Content-type: application/x-www-form-urlencoded",
                                      "Content-length: " + std::to_string(request.body.size())}));
  // decrypted and mac_ok show that the body was opened with the merchant key and that its MAC
  // matched.
  EXPECT_TRUE(request.decrypted);
  EXPECT_TRUE(request.mac_ok);

  const std::vector<std::string> names = {"order-id",  "amount",     "card-number", "card-name",    "card-address",
                                          "card-city", "card-state", "card-zip",    "card-country", "card-exp"};
  ASSERT_EQ(request.pairs.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(request.pairs[i].first, names[i]);
  // Pair i after order-id is card[i - 1], so the emptied address and the dropped country both
  // arrive as empty values.
  for (std::size_t i = 1; i < names.size(); ++i)
    EXPECT_EQ(request.pairs[i].second, i - 1 < card.size() ? card[i - 1] : "") << names[i];

  // Years since 1900, month, day, hour and minute in UTC, then the process id.
  auto stamp = [](std::time_t when) {
    std::tm utc;
    gmtime_r(&when, &utc);
    char text[32];
    // tm_year is printed as it is, so a year count of 100 or more since 1900 gives three digits;
    // the order id then continues with the process id.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", utc.tm_year, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                  utc.tm_min);
    return std::string(text);
  };
  const std::string order_id = request.pairs[0].second;
  EXPECT_TRUE(std::regex_match(order_id, std::regex(R"(\d{15,})"))) << order_id;
  std::string prefix = order_id.substr(0, stamp(before).size());
  // The minute may roll over during the run, so the prefix may match the time before it or after
  // it.
  EXPECT_TRUE(prefix == stamp(before) || prefix == stamp(after)) << order_id;
}

TEST_F(ValidateCybercash, ClientSideFailures) {
  struct Case {
    std::string name;
    std::string conf;                 // extra configuration lines
    std::optional<std::string> raw;   // a raw answer of the server, if it is reached
    std::optional<ReplyShape> shape;  // or a spoiled protected answer
    std::string answer;
    bool reaches_server;
  };
  const std::string self = "http://127.0.0.1:" + std::to_string(server.port()) + "/ccpay";
  // The port from free_loopback_port serves as one with no listener.
  const int closed_port = free_loopback_port();
  // Cases with reaches_server false fail in the client, on connecting, resolving or reading the
  // configuration, so no request arrives.
  const Case cases[] = {
      {"http 500",
       "",
       "HTTP/1.0 500 Internal Server Error\r\nContent-type: text/plain\r\n\r\nbroken\r\n",
       {},
       "The HTTP server has not processed your request.\r\nHere is the response status that it returned: \r\n"
       " 500 Internal Server Error\n",
       true},
      {"not http",
       "",
       "220 mail.example ESMTP ready\r\n",
       {},
       "Invalid response received from HTTP server:\r\n"
       "The HOST and PORT in your configuration does not seem to *BE* an HTTP server!\n",
       true},
      {"go away",
       "",
       "HTTP/1.0 200 OK\r\nx-GO-away-Message: wrong secret\r\n\r\nsession-key=x\r\n",
       {},
       "Misconfigured server/CGI-script secret.\n",
       true},
      {"mac off by one bit", "", {}, ReplyShape{.flip_mac_bit = true}, "Message MACs are not identical\n", true},
      {"message cut", "", {}, ReplyShape{.cut_message = true}, "Failure in Cryptographic library\n", true},
      {"closed port",
       "CCPS_HOST http://127.0.0.1:" + std::to_string(closed_port) + "/ccpay\n",
       {},
       {},
       "Could not connect socket to the Merchant Payment Server.\r\n"
       "It may not be running or your configuration may be incorrect.\n",
       false},
      {"unresolvable host",
       "CCPS_HOST http://payments.invalid:8000/ccpay\n",
       {},
       {},
       "Unable to resolve host name\n",
       false},
      {"proxy without port", "HTTP_PROXY_HOST 127.0.0.1\n", {}, {}, "missing Cash Register Host or Port\n", false},
      {"https",
       "CCPS_HOST https://127.0.0.1:" + std::to_string(server.port()) + "/ccpay\n",
       {},
       {},
       "The MCK Direct Connection Protocol does not support SSL.\n",
       false},
      {"no scheme", "CCPS_HOST 127.0.0.1/ccpay\n", {}, {}, "Unexpected HTTP request method\n", false},
      {"silent server", "TIMEOUT 1\n", std::nullopt, {}, "Cash Register did not respond in a timely manner.\n", true},
  };
  for (const Case& c : cases) {
    // The server keeps every request across cases, so only this case's new ones are counted.
    std::size_t before = server.requests().size();
    // Rewriting the configuration each time drops the previous case's extra lines.
    write_conf(c.conf);
    if (c.shape) {
      answer_with({{"MStatus", "success"}}, *c.shape);
    } else {
      // A case without raw text returns nullopt, which is how the silent-server case gets no
      // reply; with TIMEOUT 1 the client gives up.
      std::optional<std::string> raw = c.raw;
      server.set_responder([raw](const ReceivedRequest&) { return raw; });
    }
    ProcessResult run = validate();
    EXPECT_EQ(run.out, answer_header() + crlf(c.answer)) << c.name;
    EXPECT_EQ(server.requests().size() - before, c.reaches_server ? 1u : 0u) << c.name;
  }
}

TEST_F(ValidateCybercash, NoMerchantKey) {
  // A configuration with no MERCHANT_KEY line, which the client refuses before sending anything.
  write_file(dir.file("merchant_conf"),
             "CCPS_HOST http://127.0.0.1:" + std::to_string(server.port()) + "/ccpay\nDEBUG_FILE " + log_path() + "\n");
  EXPECT_EQ(validate().out, answer_header() + crlf("No merchant encryption key\n"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ValidateCybercash, AReplyBodyInSeveralLines) {
  // A reply body split over several lines is still read as one answer.
  answer_with({{"MStatus", "success"}}, {.body_in_lines = true});
  EXPECT_EQ(validate().out, answer_header() + crlf("Ok\n"));
}

TEST_F(ValidateCybercash, ThroughAProxy) {
  write_conf("CCPS_HOST http://pay.example.invalid:8000/ccpay\nHTTP_PROXY_HOST 127.0.0.1\nHTTP_PROXY_PORT " +
             std::to_string(server.port()) + "\n");
  // Through the proxy, the request line names the configured host and port in its path, and the
  // test server answers as the payment server would. The invalid host is never resolved.
  EXPECT_EQ(validate().out, answer_header() + crlf("Ok\n"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].request_line,
            "POST /pay.example.invalid:8000/ccpay/cr21api.cgi/mauthonly/shop42 HTTP/1.0");
}

TEST_F(ValidateCybercash, AUrlWithoutAPortMeansPort80) {
  write_conf("CCPS_HOST http://payments.invalid/ccpay\n");
  // A URL with no port means port 80, which the log shows even though resolving the host fails.
  EXPECT_EQ(validate().out, answer_header() + crlf("Unable to resolve host name\n"));
  EXPECT_NE(read_file(log_path()).find("POST to host: payments.invalid, port: 80\r\n"), std::string::npos);
}

TEST_F(ValidateCybercash, TheConnectFailureShowsThePortAsConfigured) {
  // Out-of-range, negative, overlong and non-numeric ports all fail to connect, and the log
  // repeats the port text unchanged.
  for (const std::string port : {"65536", "70000", "-1", "123456789012", "8x"}) {
    // Removing the log first makes the search below see only this run's entries.
    std::remove(log_path().c_str());
    write_conf("CCPS_HOST http://127.0.0.1:" + port + "/ccpay\n");
    EXPECT_EQ(validate().out, answer_header() + crlf("Could not connect socket to the Merchant Payment Server.\r\n"
                                                     "It may not be running or your configuration may be incorrect.\n"))
        << port;
    EXPECT_NE(read_file(log_path()).find(" (127.0.0.1: " + port + "), error: "), std::string::npos)
        << port << ":\n"
        << read_file(log_path());
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ValidateCybercash, MissingConfiguration) {
  // Without merchant_conf the answer is a fixed message with code -350.
  std::remove(dir.file("merchant_conf").c_str());
  EXPECT_EQ(validate().out, answer_header() + crlf("Tradewell: Cannot open MCK Configuration file [-350] \n"));
}

// Without merchant_conf the debug log is "CCMckLib.log" in the database
// directory: created for its owner only, taken back from the group and others
// when it exists, never opened through a symbolic link (whose target stays as
// it was, and the entry is dropped).
TEST_F(ValidateCybercash, TheDefaultDebugLogIsTheDatabaseDirectorysOwn) {
  std::remove(dir.file("merchant_conf").c_str());
  const std::string log = dir.file("CCMckLib.log");
  ScratchDir elsewhere;
  const std::string target = elsewhere.file("target");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool written;
  };
  const Case cases[] = {
      {"no log yet", [] {}, true},
      {"a log readable by all", [&] { write_file(log, "earlier\r\n"), chmod(log.c_str(), 0666); }, true},
      {"a symbolic link", [&] { write_file(target, "elsewhere"), symlink(target.c_str(), log.c_str()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no log at all, then prepares the one it needs.
    std::remove(log.c_str());
    c.prepare();
    EXPECT_EQ(validate().out, answer_header() + crlf("Tradewell: Cannot open MCK Configuration file [-350] \n"));
    struct stat status;
    ASSERT_EQ(lstat(log.c_str(), &status), 0);
    if (c.written) {
      // A new log and one that was readable by all both end as 0600.
      EXPECT_EQ(status.st_mode & 07777, 0600u);
      EXPECT_NE(read_file(log).find("\r\nERROR: unknown MCK: Cannot open MCK Configuration file [-350]\r\n"),
                std::string::npos)
          << read_file(log);
    } else {
      // The symbolic link is left in place, as lstat shows, and its target keeps its text.
      EXPECT_TRUE(S_ISLNK(status.st_mode));
      EXPECT_EQ(read_file(target), "elsewhere");
    }
  }
}

TEST_F(ValidateCybercash, TheDebugLogNeverShowsCardDataOrTheMerchantKey) {
  // Three runs write to the same log: a declined reply that echoes the card number back, then a
  // server that never answers, then a proxy with no port.
  answer_with({{"MStatus", "failure-hard"}, {"MErrMsg", "declined"}, {"card-number", kCard[1]}});
  validate();
  write_conf("TIMEOUT 1\n");
  server.set_responder([](const ReceivedRequest&) { return std::nullopt; });
  validate();
  write_conf("HTTP_PROXY_HOST 127.0.0.1\n");
  validate();

  std::string log = read_file(log_path());
  // The URL line is written with $url literally, not with the URL.
  EXPECT_NE(log.find("Url is $url"), std::string::npos);
  // The card number is masked in both places it would appear, while MErrMsg is shown.
  EXPECT_NE(log.find("card-number => ***\r\n"), std::string::npos);
  EXPECT_NE(log.find("<< card-number: [[****]]\r\n"), std::string::npos);
  EXPECT_NE(log.find("<< MErrMsg: [[declined]]\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nERROR: Server request timed out\r\n"), std::string::npos);
  // Checking 4111, the start of the number, covers the number with or without its spaces.
  for (const std::string& secret :
       {std::string("4111"), kCard[2], kCard[3], kCard[4], kCard[6], kCard[7], kMerchantKey})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// What the merchant key in merchant_conf would open: the session text and
// the encrypted message of a request or a reply.
std::string url_value(const std::string& encoded, const std::string& name) {
  // Prefixing & lets the first pair match too; the offset found then points at the name in
  // encoded, and the value starts after the name and =. %XX is decoded as hex and + as a space, so
  // message=x%2By+z gives "x+y z". A % with fewer than two characters after it is kept as it is.
  std::size_t at = ("&" + encoded).find("&" + name + "=");
  if (at == std::string::npos) return "(no " + name + ")";
  std::string raw = encoded.substr(at + name.size() + 1);
  raw = raw.substr(0, raw.find('&'));
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size()) {
      value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      value += raw[i] == '+' ? ' ' : raw[i];
    }
  }
  return value;
}

TEST_F(ValidateCybercash, TheDebugLogIsTheOwnersAndNothingInItOpensTheMessage) {
  const std::string reply = server.protected_answer({{"MStatus", "success"}});
  answer_with(reply);
  // No log, a log readable by others and one writable by all: each ends as 0600 after a run.
  for (mode_t existing : {mode_t(0), mode_t(0644), mode_t(0666)}) {
    SCOPED_TRACE(existing);
    std::remove(log_path().c_str());
    if (existing) {
      write_file(log_path(), "earlier entries\r\n");
      ASSERT_EQ(chmod(log_path().c_str(), existing), 0);
    }
    const std::size_t before = server.requests().size();
    ASSERT_EQ(validate().out, answer_header() + crlf("Ok\n"));
    ASSERT_EQ(server.requests().size(), before + 1);
    const ReceivedRequest request = server.requests().back();

    struct stat status;
    ASSERT_EQ(stat(log_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string log = read_file(log_path());
    if (existing) {
      // An existing log is appended to, not replaced.
      EXPECT_TRUE(log.starts_with("earlier entries\r\n"));
    }
    EXPECT_NE(log.find("Message:\r\nPOST /ccpay/cr21api.cgi/mauthonly/shop42 HTTP/1.0\r"), std::string::npos);
    EXPECT_NE(log.find(">> session-key: [[****]]"), std::string::npos);
    EXPECT_NE(log.find("<< message: [[****]]"), std::string::npos);
    const std::string reply_body = reply.substr(reply.find("\r\n\r\n") + 4);
    // The request's session text and message, and the reply's session key and message, must not
    // appear in the log.
    for (const std::string& secret : {request.session, url_value(request.body, "message"),
                                      url_value(reply_body, "session-key"), url_value(reply_body, "message")}) {
      // Each must be longer than 10 characters, so its absence means something and is not a short
      // string that happens to be missing.
      ASSERT_GT(secret.size(), 10u);
      EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
  }
}

TEST_F(ValidateCybercash, DebugLevelZeroWritesNoLog) {
  // With DEBUG_LEVEL 0, neither a run failing on the proxy settings nor a successful one creates
  // the log.
  write_conf("DEBUG_LEVEL 0\nHTTP_PROXY_HOST 127.0.0.1\n");
  EXPECT_EQ(validate().out, answer_header() + crlf("missing Cash Register Host or Port\n"));
  write_conf("DEBUG_LEVEL 0\n");
  EXPECT_EQ(validate().out, answer_header() + crlf("Ok\n"));
  EXPECT_FALSE(file_exists(log_path()));
}

}  // namespace
