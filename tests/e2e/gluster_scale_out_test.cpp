// One shop, two web servers: orders placed at the same moment through two
// lighttpd instances that each mount the shop's replicated GlusterFS volume
// with a client of their own (scripts/scale-out.sh). Every "Ok" must be
// stored with a number of its own, also while a brick dies and comes back;
// each server lists what was ordered through the other; a volume that
// caches other clients' changes, or that lost its quorum, is told as what it
// is. Afterwards python3-dbf, an independent reader, reads the tables
// through the test's own mount.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "tests/support/http_client.h"
#include "tests/support/independent_dbf.h"
#include "tests/support/scale_out_shop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/shop_runner.h"

namespace {

constexpr int kEachServer = 40;

class ShopOnGlusterfs : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = ScaleOutShop::missing();
    if (!missing.empty()) GTEST_SKIP() << "GlusterFS cannot run here: " << missing;
    shop = std::make_unique<ScaleOutShop>();
    ASSERT_TRUE(shop->ok()) << shop->output();
  }

  // The answer after the two banner lines, "\r\n" read as "\n".
  std::string post(int server, const std::string& database, const std::vector<std::string>& command_and_args) {
    std::vector<std::string> lines = {"x", "y", database};
    lines.insert(lines.end(), command_and_args.begin(), command_and_args.end());
    const HttpResponse response = http_request(shop->port(server), "POST", "/cgi-bin/shop", request_body(lines));
    const std::string banners = answer_header().substr(answer_header().find("\r\n\r\n") + 4);
    if (response.status != 200 || !response.body.starts_with(banners))
      return "HTTP " + std::to_string(response.status) + " " + response.body;
    std::string text = response.body.substr(banners.size());
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }

  // Asks again (at most 30 s) until the answer begins with `expected`: a
  // client takes the volume's new options a moment after they are set.
  std::string post_until(int server, const std::string& database, const std::vector<std::string>& request,
                         const std::string& expected) {
    std::string answer;
    for (int tries = 0; tries < 60; ++tries) {
      answer = post(server, database, request);
      if (answer.starts_with(expected)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return answer;
  }

  // kEachServer NEWORDERs through each server, all sent at the same moment:
  // requests first, first + 1, ... alternately through server 0 and 1, their
  // answers in that order. `on_answer` learns how many answers have come,
  // after each.
  std::vector<std::string> place_orders(const std::string& database, int first,
                                        const std::function<void(int)>& on_answer) {
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::atomic<int> answered = 0;
    std::vector<std::future<std::string>> runs;
    for (int i = first; i < first + 2 * kEachServer; ++i) {
      runs.push_back(std::async(std::launch::async, [&, i] {
        go.wait();
        std::string answer = post(i % 2, database, {"NEWORDER", "buyer", order_text(i), "2", tea(i), cup(i)});
        on_answer(++answered);
        return answer;
      }));
    }
    start.set_value();
    std::vector<std::string> answers;
    for (auto& run : runs) answers.push_back(run.get());
    return answers;
  }

  static std::string order_text(int request) { return "order " + std::to_string(request); }
  static std::string tea(int request) { return std::to_string(request) + " x Tea"; }
  static std::string cup(int request) { return std::to_string(request) + " x Cup"; }

  // Request number -> order number of those answered "Ok".
  static std::map<int, int> acknowledged(const std::vector<std::string>& answers, int first) {
    std::map<int, int> numbers;
    for (std::size_t i = 0; i < answers.size(); ++i)
      if (answers[i].starts_with("Ok\n")) numbers[first + static_cast<int>(i)] = std::atoi(answers[i].c_str() + 3);
    return numbers;
  }

  // Every order answered "Ok" is in the tables under its number, which no
  // other order has, with its items, and ALLORDERS through either server
  // lists it. With `nothing_else`, the tables hold no other order (and the
  // numbers follow each other from 0); else an order whose answer a failure
  // took away may be stored as well.
  void expect_stored(const std::string& database, const std::map<int, int>& number_of, bool nothing_else) {
    std::map<int, int> request_of;
    for (const auto& [request, number] : number_of)
      EXPECT_TRUE(request_of.emplace(number, request).second) << "number " << number << " given twice";
    std::vector<std::string> orders, items, listed;
    for (const auto& [number, request] : request_of) {
      const std::string id = std::to_string(number), text = "no=" + id + "|" + order_text(request);
      orders.push_back(" " + id + "|0|buyer|" + text + "||");
      items.push_back(" " + id + "|item0|" + tea(request));
      items.push_back(" " + id + "|item1|" + cup(request));
      listed.push_back("buyer\n" + text + "\n" + tea(request) + "\n" + cup(request) + "\n\n");
    }
    const std::vector<IndependentDbf> tables =
        read_all_with_independent_reader({database + "ord.dbf", database + "oval.dbf"});
    ASSERT_EQ(tables.size(), 2u);
    for (const IndependentDbf& table : tables) ASSERT_TRUE(table.ok) << table.error;
    const auto holds = [&](const std::vector<std::string>& rows, const std::vector<std::string>& wanted) {
      if (nothing_else) return rows == wanted;
      return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
      });
    };
    EXPECT_TRUE(holds(tables[0].rows, orders)) << testing::PrintToString(tables[0].rows);
    EXPECT_TRUE(holds(tables[1].rows, items)) << testing::PrintToString(tables[1].rows);
    if (nothing_else) {
      int expected = 0;
      for (const auto& [number, request] : request_of) EXPECT_EQ(number, expected++) << "numbers follow each other";
    }
    for (int server : {0, 1}) {
      const std::string listing = post(server, database, {"ALLORDERS"});
      std::string all = "Ok\n";
      for (const std::string& order : listed) {
        all += order;
        EXPECT_NE(listing.find(order), std::string::npos) << "server " << server << " lists " << order;
      }
      if (nothing_else) {
        EXPECT_EQ(listing, all) << "server " << server;
      }
    }
  }

  std::unique_ptr<ScaleOutShop> shop;
};

TEST_F(ShopOnGlusterfs, OrdersThroughBothServersAtOnce) {
  struct Disturbance {
    const char* name;
    std::function<void(int answered)> on_answer;
  };
  const Disturbance disturbances[] = {
      {"none", [](int) {}},
      {"a brick killed in the middle and brought back",
       [&](int answered) {
         if (answered == kEachServer / 2) shop->kill_brick(1);
         if (answered == kEachServer) {
           EXPECT_TRUE(shop->restart_bricks());
         }
       }},
  };
  int run = 0;
  for (const Disturbance& disturbance : disturbances) {
    SCOPED_TRACE(disturbance.name);
    const std::string database = shop->shared_dir("orders" + std::to_string(run++));
    ASSERT_EQ(post(0, database, {"NEWUSER", "buyer", "pw"}), "Ok\n");
    const std::vector<std::string> answers = place_orders(database, 0, disturbance.on_answer);
    for (std::size_t i = 0; i < answers.size(); ++i)
      EXPECT_TRUE(answers[i].starts_with("Ok\n"))
          << "request " << i << " through server " << i % 2 << ": " << answers[i];
    expect_stored(database, acknowledged(answers, 0), true);
  }
}

TEST_F(ShopOnGlusterfs, VolumeFaultsAreToldAsWhatTheyAre) {
  const std::string database = shop->shared_dir("faults");
  ASSERT_EQ(post(0, database, {"NEWUSER", "buyer", "pw"}), "Ok\n");
  const std::vector<std::string> first_order = {"NEWORDER", "buyer", order_text(0), "2", tea(0), cup(0)};
  {
    SCOPED_TRACE("the volume's options reset: the clients cache metadata and small files");
    // LOGIN, which stores nothing, waits for each server's client to take
    // the new options.
    const std::vector<std::string> login = {"LOGIN", "buyer", "pw"};
    const std::string refusal = "Could not use directory '" + database +
                                "': its GlusterFS mount caches what other web servers change "
                                "(performance.stat-prefetch, performance.quick-read). Please turn these caches off.\n";
    ASSERT_EQ(shop->gluster("volume reset " + shop->volume() + " all").status, 0);
    for (int server : {0, 1}) EXPECT_EQ(post_until(server, database, login, "Could not use"), refusal);
    EXPECT_EQ(post(1, database, first_order), refusal);
    ASSERT_EQ(shop->gluster("volume set " + shop->volume() + " group db-workload").status, 0);
    for (int server : {0, 1}) EXPECT_EQ(post_until(server, database, login, "Ok"), "Ok\nSTOP=OK\n");
    EXPECT_EQ(post(1, database, first_order), "Ok\n0\n");
  }
  {
    SCOPED_TRACE("a mount with the kernel's caches of attributes and names");
    ScratchDir here;
    const std::string mount_point = here.path() + "/shop";
    std::filesystem::create_directory(mount_point);
    ASSERT_EQ(run_shell("mount -t glusterfs -o log-file=" + here.file("mount.log") + " \"$(hostname):/" +
                        shop->volume() + "\" " + mount_point)
                  .status,
              0);
    const std::string cached = mount_point + database.substr(shop->mount_point().size());
    ProcessResult run = run_shop_request({.body = request_body({"x", "y", cached, "LOGIN", "buyer", "pw"})});
    run_shell("umount " + mount_point);
    EXPECT_EQ(answer_text(run), "Could not use directory '" + cached +
                                    "': its GlusterFS mount caches what other web servers change (attribute-timeout, "
                                    "entry-timeout). Please turn these caches off.\n");
  }
  {
    SCOPED_TRACE("two of three bricks lost while runs wait for the lock");
    const std::vector<std::string> answers = place_orders(database, 1, [&](int answered) {
      if (answered == 3) {
        shop->kill_brick(0);
        shop->kill_brick(2);
      }
    });
    std::string lock_path = database + "lockfile";
    std::replace(lock_path.begin(), lock_path.end(), '/', '\\');  // as the program joins paths
    const std::string lock_file = "Could not lock file '" + lock_path + "': ";
    int refused_locks = 0;
    for (const std::string& answer : answers) {
      EXPECT_EQ(answer.find(" seconds. Please try again later."), std::string::npos) << "no wait ran out: " << answer;
      if (!answer.starts_with("Could not lock")) continue;
      ++refused_locks;
      EXPECT_TRUE(answer.starts_with(lock_file) && answer.ends_with(". Please try again later.\n"))
          << "the lock refused with the system's reason: " << answer;
    }
    EXPECT_GT(refused_locks, 0) << "runs waited for the lock when the volume lost its quorum";
    ASSERT_TRUE(shop->restart_bricks());
    EXPECT_TRUE(post_until(0, database, {"ALLORDERS"}, "Ok").starts_with("Ok\n"));
    std::map<int, int> numbers = acknowledged(answers, 1);
    numbers[0] = 0;
    expect_stored(database, numbers, false);
  }
}

}  // namespace
