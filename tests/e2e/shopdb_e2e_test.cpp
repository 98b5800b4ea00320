// The customer and order commands through a real lighttpd: a whole customer
// journey, and many sign-ups and orders at the same moment on one database.
// Afterwards python3-dbf, an independent reader, must find exactly the rows
// that the answers promise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <vector>

#include "tests/support/http_client.h"
#include "tests/support/independent_dbf.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

// Each test gets a scratch directory with lighttpd serving shop as CGI; every request names db/
// inside it as its database directory.
class ShopDatabaseThroughLighttpd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the last level is created, since dir.path() already exists; this runs before any
    // request reaches shop.
    std::filesystem::create_directory(database);
    ASSERT_TRUE(server.ok()) << server.error_log();
  }

  HttpResponse post(const std::vector<std::string>& command_and_args) {
    std::vector<std::string> lines = {"x", "y", database};
    lines.insert(lines.end(), command_and_args.begin(), command_and_args.end());
    return http_request(server.port(), "POST", "/cgi-bin/shop", request_body(lines));
  }

  // The answer body after the two banner lines (lighttpd takes the header).
  static std::string answer(const HttpResponse& response) {
    // The banners are what answer_header() holds after its first blank line; lighttpd takes the
    // part before it as HTTP headers.
    const std::string banners = answer_header().substr(answer_header().find("\r\n\r\n") + 4);
    // A non-200 status or a body that does not start with the banners is returned whole, headers
    // included, so the mismatch shows in the failure message.
    if (response.status != 200 || response.body.rfind(banners, 0) != 0)
      return "HTTP " + response.headers + response.body;
    return response.body.substr(banners.size());
  }

  IndependentDbf table(const std::string& name) { return read_with_independent_reader(database + name); }

  ScratchDir dir;
  // Initialised after dir by declaration order, so dir.path() is valid; the trailing slash matters
  // because table() appends file names directly.
  const std::string database = dir.path() + "/db/";
  Lighttpd server{dir.path(), {{"shop", shop_binary()}}, {{"ASAN_OPTIONS", "detect_leaks=0"}}};
};

TEST_F(ShopDatabaseThroughLighttpd, CustomerJourney) {
  struct Step {
    std::vector<std::string> request;
    std::string answer;
  };
  // Steps run in order and each answer depends on the earlier ones: the two NEWORDERs get numbers
  // 0 and 1, and the last LOGIN succeeds with Admin1 only after SETPWD set it.
  const Step journey[] = {
      {{"NEWUSER", "alice", "pw1", "email=alice@example.org", "name=Alice", "phone=555", ""}, "Ok\n"},
      {{"LOGIN", "alice", "pw1"}, "Ok\nemail=alice@example.org\nname=Alice\nphone=555\nSTOP=OK\n"},
      {{"LOGIN", "alice", "pw2"}, "Illegal name or password\n"},
      {{"UPDATE", "alice", "pw1", "email=alice@example.org", "name=Alice Smith", "phone=556", "<THAT'S EOF>"}, "Ok\n"},
      {{"NEWORDER", "alice", "Gift wrap", "2", "2 x Tea", "1 x Cup"}, "Ok\n0\n"},
      {{"NEWORDER", "alice", "Express", "1", "3 x Pot"}, "Ok\n1\n"},
      {{"USERORDERS", "alice"}, "Ok\nalice\nno=0|Gift wrap\n2 x Tea\n1 x Cup\n\nalice\nno=1|Express\n3 x Pot\n\n"},
      {{"UPDORDER", "0", "Paid"}, "Ok\n"},
      {{"DELORDER", "1"}, "Ok\n"},
      {{"ALLORDERS"}, "Ok\nalice\nPaid\n2 x Tea\n1 x Cup\n\n"},
      {{"CHECKPWD", ""}, "Ok\n"},
      {{"SETPWD", "Admin1", ""}, "Ok\n"},
      {{"CHECKPWD", "Admin1"}, "Ok\n"},
      {{"CHECKPWD", "admin1"}, "Illegal password\n"},
      {{"LOGIN", "alice", "Admin1"}, "Ok\nemail=alice@example.org\nname=Alice Smith\nphone=556\nSTOP=OK\n"},
  };
  // Expected answers are written with \n and turned into CR LF by crlf; the command name labels a
  // failure.
  for (const Step& step : journey) EXPECT_EQ(answer(post(step.request)), crlf(step.answer)) << step.request[0];

  struct Expected {
    const char* name;
    std::vector<std::string> rows;
  };
  // Rows as the independent reader prints them: a ' ' or '*' mark for deleted rows, then the
  // fields joined by '|'.
  const Expected tables[] = {
      {"user.dbf", {" 0|alice|pw1|alice@example.org|Alice Smith"}},
      {"uval.dbf", {" 0|email|alice@example.org", " 0|name|Alice Smith", " 0|phone|556"}},
      {"ord.dbf", {" 0|0|alice|Paid||", "*1|0|alice|no=1|Express||"}},
      {"oval.dbf", {" 0|item0|2 x Tea", " 0|item1|1 x Cup", " 1|item0|3 x Pot"}},
      {"info.dbf", {" Admin1"}},
  };
  for (const Expected& expected : tables) {
    IndependentDbf read = table(expected.name);
    ASSERT_TRUE(read.ok) << expected.name << ": " << read.error;
    EXPECT_EQ(read.rows, expected.rows) << expected.name;
  }
}

// Without the lock, runs at the same moment take the same record count as
// their number and overwrite each other's rows.
TEST_F(ShopDatabaseThroughLighttpd, SignUpsAndOrdersAtTheSameMoment) {
  constexpr int kEach = 40;
  ASSERT_EQ(answer(post({"NEWUSER", "buyer", "pw"})), crlf("Ok\n"));

  // All 80 tasks wait on one shared future and are released together by set_value, so the requests
  // overlap as much as possible.
  std::promise<void> start;
  std::shared_future<void> go = start.get_future().share();
  std::vector<std::future<HttpResponse>> sign_ups, orders;
  for (int i = 0; i < kEach; ++i) {
    const std::string n = std::to_string(i);
    // std::launch::async gives each request its own thread; n is captured by value, the rest by
    // reference, and every future is drained with get() before the test returns.
    sign_ups.push_back(std::async(std::launch::async, [&, n] {
      go.wait();
      return post({"NEWUSER", "user" + n, "pw" + n, "email=user" + n + "@example.org"});
    }));
    orders.push_back(std::async(std::launch::async, [&, n] {
      go.wait();
      return post({"NEWORDER", "buyer", "order " + n, "2", n + " x Tea", n + " x Cup"});
    }));
  }
  start.set_value();

  for (int i = 0; i < kEach; ++i) EXPECT_EQ(answer(sign_ups[i].get()), crlf("Ok\n")) << "sign-up " << i;
  std::vector<int> number_of(kEach, -1);
  for (int i = 0; i < kEach; ++i) {
    std::string text = answer(orders[i].get());
    ASSERT_EQ(text.rfind("Ok\r\n", 0), 0u) << "order " << i << ": " << text;
    // atoi reads the number after "Ok\r\n", four characters in, and stops at the next CR.
    number_of[i] = std::atoi(text.c_str() + 4);
    ASSERT_TRUE(number_of[i] >= 0 && number_of[i] < kEach) << text;
  }
  // Forty distinct numbers within 0..39 mean every order got its own number.
  EXPECT_EQ(std::set<int>(number_of.begin(), number_of.end()).size(), static_cast<std::size_t>(kEach))
      << "order numbers are distinct";

  std::vector<std::string> users = {" 0|buyer|pw||"}, pairs, order_rows, item_rows;
  IndependentDbf user_table = table("user.dbf"), pair_table = table("uval.dbf");
  IndependentDbf order_table = table("ord.dbf"), item_table = table("oval.dbf");
  for (const IndependentDbf* read : {&user_table, &pair_table, &order_table, &item_table})
    ASSERT_TRUE(read->ok) << read->error;

  // Customers are numbered in the order in which the runs got the lock.
  ASSERT_EQ(user_table.rows.size(), static_cast<std::size_t>(kEach + 1));
  // Row 0 is buyer; rows 1..40 hold the sign-ups in lock order, so each row's n is read from the
  // row rather than derived from its id.
  std::set<std::string> signed_up;
  for (int id = 1; id <= kEach; ++id) {
    const std::string& row = user_table.rows[id];
    const std::string prefix = " " + std::to_string(id) + "|user";
    ASSERT_EQ(row.rfind(prefix, 0), 0u) << row;
    const std::string n = row.substr(prefix.size(), row.find('|', prefix.size()) - prefix.size());
    EXPECT_EQ(row, prefix + n + "|pw" + n + "|user" + n + "@example.org|") << "customer " << id;
    signed_up.insert(n);
    // uval.dbf must list the email pairs in the same customer order as user.dbf.
    pairs.push_back(" " + std::to_string(id) + "|email|user" + n + "@example.org");
  }
  EXPECT_EQ(signed_up.size(), static_cast<std::size_t>(kEach));
  EXPECT_EQ(pair_table.rows, pairs);

  std::vector<int> request_with(kEach);
  // Inverts number_of: request_with[k] is the request whose answer gave order number k, so
  // expected rows can be built in table order.
  for (int i = 0; i < kEach; ++i) request_with[number_of[i]] = i;
  for (int number = 0; number < kEach; ++number) {
    const std::string n = std::to_string(request_with[number]), id = std::to_string(number);
    // Example: order number 3 given to request 12 expects " 3|0|buyer|no=3|order 12||".
    order_rows.push_back(" " + id + "|0|buyer|no=" + id + "|order " + n + "||");
    item_rows.push_back(" " + id + "|item0|" + n + " x Tea");
    item_rows.push_back(" " + id + "|item1|" + n + " x Cup");
  }
  EXPECT_EQ(order_table.rows, order_rows);
  EXPECT_EQ(item_table.rows, item_rows);
}

}  // namespace
