// Paths too long for the program's 511-character limit: for every file the
// program opens, a request whose directory makes directory + name one
// character too long. Cut to 511 characters that name would be another file
// of the directory (the name less its last character), which the test
// watches; whole, it is a path the host could open. Neither may be touched:
// the run ends the way a file that cannot be opened ends it. ("error.log"
// is a fixed name in the working directory, which no request names.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

constexpr std::size_t kPathMaxChars = 511;
const std::string kWatched = "watched file, must stay as it is\n";
const std::string kSeed(408, 's');

// `dir`/db, padded with "./" to `length` characters, ending in "/".
std::string padded_db_dir(const ScratchDir& dir, std::size_t length) {
  std::string path = dir.file("db") + "/";
  while (path.size() + 2 <= length) path += "./";
  if (path.size() < length) path += "/";
  return path;
}

std::vector<std::string> sorted_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct LongPathCase {
  const char* file;                       // the name joined to the directory
  std::vector<std::string> also_watched;  // other names whose cut lands in the directory
  std::function<std::vector<std::string>(const std::string& server)> request;  // after the directory
  std::function<std::string(const std::string& dir)> answer;                   // after the header
  int status = 0;
  std::vector<std::string> created = {};  // files the run may make, their names within the limit
};

TEST(LongPath, NoCutNameIsEverOpened) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  const PgpTestKey key = fake_pgp_test_key(512);
  const auto directory_refused = [](const std::string& dir) {
    return "Could not write to directory '" + dir + "'. Might be it is not exists. Please check permissions.\n";
  };
  const auto new_user = [](const std::string&) {
    return std::vector<std::string>{"NEWUSER", "bob", "secret", "bob@example.com", "Bob", ""};
  };
  const LongPathCase cases[] = {
      {"access_log",
       {},
       [](const std::string& server) {
         return std::vector<std::string>{
             "MAIL", "plain", server, "text/plain", "orders@example.com", "Order", "shop@example.com", "", "", "text"};
       },
       [](const std::string&) { return std::string("Ok\n"); }},
      {"error_log",
       {},
       [](const std::string&) {
         return std::vector<std::string>{"MAIL", "bogus", "", "", "evil@example.com", "", "", "", ""};
       },
       [](const std::string&) { return std::string("Unknown mail type: 'bogus'\n"); }},
      {"writetest", {}, new_user, directory_refused, 255},
      {"lockfile", {}, new_user, directory_refused, 255},
      {"user.dbf", {}, new_user, directory_refused, 255},
      {"uval.dbf", {}, new_user, directory_refused, 255},
      {"ord.dbf", {}, new_user, directory_refused, 255},
      {"oval.dbf", {}, new_user, directory_refused, 255},
      {"info.dbf", {}, new_user, directory_refused, 255},
      {"items.dbf",
       {},
       [](const std::string&) {
         return std::vector<std::string>{"DB_GETITEMS", "demo"};
       },
       [](const std::string& dir) {
         return "Could not read from file '" + dir + "items.dbf'. Please check permissions.\n";
       },
       255},
      // Without its configuration, the payment client logs into the
      // directory's CCMckLib.log, whose name is shorter.
      {"merchant_conf",
       {},
       [](const std::string&) {
         return std::vector<std::string>{"VALIDATE_CYBERCASH", "1.00", "4111111111111111", "Bob"};
       },
       [](const std::string&) { return std::string("Tradewell: Cannot open MCK Configuration file [-350] \n"); },
       0,
       {"CCMckLib.log"}},
      {"CCMckLib.log",
       {},
       [](const std::string&) {
         return std::vector<std::string>{"VALIDATE_CYBERCASH", "1.00", "4111111111111111", "Bob"};
       },
       [](const std::string&) { return std::string("Tradewell: Cannot open MCK Configuration file [-350] \n"); }},
      // The first file of an encrypted mail is its work file; the key ring's
      // name is as long, so its cut lands next to it.
      {"pgptemp.$00",
       {"pubring.pgp"},
       [](const std::string& server) {
         return std::vector<std::string>{
             "MAIL",        "pgp", server, "text/plain", "orders@example.com", "Order", "shop@example.com",
             "Shop Orders", "",    "text"};
       },
       [](const std::string& dir) { return "Cannot create temporary file '" + dir + "pgptemp.$00'\n"; }},
      // The seed file is read once three work files have been made and
      // before the key ring; its name is longer than theirs, so all of those
      // fit and only the seed file's path is over the limit.
      {"randseed.bin",
       {},
       [](const std::string& server) {
         return std::vector<std::string>{
             "MAIL",        "pgp", server, "text/plain", "orders@example.com", "Order", "shop@example.com",
             "Shop Orders", "",    "text"};
       },
       [](const std::string& dir) {
         std::string seed_path = dir + "randseed.bin";
         std::replace(seed_path.begin(), seed_path.end(), '/', '\\');
         return "Could not read file (" + seed_path + ") required for PGP...\n";
       }},
  };
  for (const LongPathCase& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir work;
    std::filesystem::create_directories(work.file("db"));
    const std::string name = c.file;
    const std::string dir = padded_db_dir(work, kPathMaxChars + 1 - name.size());
    ASSERT_EQ(dir.size() + name.size(), kPathMaxChars + 1);
    std::vector<std::string> watched = {name.substr(0, name.size() - 1)};
    for (const std::string& other : c.also_watched) watched.push_back(other.substr(0, other.size() - 1));
    for (const std::string& cut : watched) write_file(work.file("db/" + cut), kWatched);
    write_file(work.file("db/pubring.pgp"), pgp_public_ring_entry(key, "Shop Orders"));
    write_file(work.file("db/randseed.bin"), kSeed);
    std::vector<std::string> before = sorted_files(work.file("db"));

    std::vector<std::string> body = {"x", "y", dir};
    for (const std::string& line : c.request(sink.server())) body.push_back(line);
    ProcessResult run = run_shop_request({.body = request_body(body), .cwd = work.path()});

    EXPECT_EQ(answer_text(run), c.answer(dir));
    EXPECT_EQ(run.status, c.status);
    for (const std::string& cut : watched) EXPECT_EQ(read_file(work.file("db/" + cut)), kWatched) << cut;
    EXPECT_EQ(read_file(work.file("db/randseed.bin")), kSeed) << "the seed is neither used nor rewritten";
    before.insert(before.end(), c.created.begin(), c.created.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(sorted_files(work.file("db")), before) << "nothing else is created in the directory";
    EXPECT_EQ(sorted_files(work.path()), std::vector<std::string>{"db"}) << "nor in the working directory";
  }
}

// The payment debug log is named by the merchant's configuration; a name
// longer than the limit is refused like any other, and the entries dropped.
TEST(LongPath, PaymentDebugLogNameTooLong) {
  ScratchDir work;
  std::filesystem::create_directories(work.file("db"));
  std::string log_path = work.file("db") + "/";
  while (log_path.size() + std::string("debug.log").size() <= kPathMaxChars) log_path += "./";
  log_path += "debug.log";
  ASSERT_GT(log_path.size(), kPathMaxChars);
  write_file(work.file("db/merchant_conf"),
             "CCPS_HOST http://127.0.0.1:1/\nCYBERCASH_ID shop\n"
             "MERCHANT_KEY 0123456789abcdef0123456789abcdef0123456789abcdef\n"
             "DEBUG_LEVEL 5\nDEBUG_FILE " +
                 log_path + "\n");
  ProcessResult run = run_shop_request(
      {.body = request_body({"x", "y", "db", "VALIDATE_CYBERCASH", "1.00", "4111111111111111"}), .cwd = work.path()});
  EXPECT_EQ(answer_text(run),
            "Could not connect socket to the Merchant Payment Server.\r\nIt may not be running or your "
            "configuration may be incorrect.\n");
  EXPECT_FALSE(file_exists(work.file("db/debug.log")));
  EXPECT_EQ(sorted_files(work.file("db")), std::vector<std::string>{"merchant_conf"});
}

}  // namespace
