// Logs, fatal errors and the file routines that report through them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "shop/common/fatal.h"
#include "shop/common/files.h"
#include "shop/common/log.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// Both texts are appended to "error.log" in the working directory, in order, and each fatal ending
// leaves status 0. A check that holds prints nothing and lets the run go on.
TEST(Fatal, ErrorAndAssertTexts) {
  ScratchDir dir;
  ProcessResult error = run_in_child([] { fatal("Not enough memory"); }, dir.path());
  EXPECT_EQ(error.out, "ERROR: Not enough memory\r\n\r\n");
  EXPECT_EQ(error.status, 0);
  ProcessResult assertion = run_in_child([] { checkf(1 + 1 == 3, "LEN %s", "< 0"); }, dir.path());
  EXPECT_EQ(assertion.out, "ASSERT: LEN < 0\r\n");
  EXPECT_EQ(read_file(dir.file("error.log")), "ERROR: Not enough memory\r\n\r\nASSERT: LEN < 0\r\n\r\n");
  ProcessResult passes = run_in_child([] { check(true, "never"); std::printf("went on\n"); }, dir.path());
  EXPECT_EQ(passes.out, "went on\r\n");
}

// A 1000-character message comes out as "ERROR: " followed by 248 characters.
TEST(Fatal, LongTextIsCutNotOverrun) {
  ProcessResult run = run_in_child([] { fatalf("%s", std::string(1000, 'e').c_str()); });
  EXPECT_EQ(run.out, "ERROR: " + std::string(248, 'e') + "\r\n");
}

TEST(Fatal, StillEndsWhenErrorLogCannotBeWritten) {
  ScratchDir dir;
  // "error.log" is made a directory, so the fatal path cannot append to it. It must still print
  // its text and end with status 0.
  std::filesystem::create_directory(dir.file("error.log"));  // a directory cannot be appended to
  ProcessResult run = run_in_child([] { fatal("x"); }, dir.path());
  EXPECT_EQ(run.out, "ERROR: x\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

// Runs in a child so that the environment changes and the log names stay out of the test process.
TEST(Log, LineFormatAndPlace) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.file("C:/shop/db"));
  ProcessResult run = run_in_child(
      [] {
        setenv("TZ", "UTC", 1);
        unsetenv("REMOTE_HOST");
        // Written before any names are set, so it is skipped. The single-line match below shows
        // it.
        log_access("LOGIN", "never written %d", 1);  // no names yet
        set_log_names("C:/shop/db/");
        log_access("LOGIN", "successful. User %s", "bob");
        setenv("REMOTE_HOST", std::string(300, 'h').c_str(), 1);
        // "failed. " uses 8 of the 2047 message characters, so 2039 'm' are kept and the
        // 300-character host is cut to 255.
        log_error("ORDER", "failed. %s", std::string(3000, 'm').c_str());
      },
      dir.path());
  ASSERT_EQ(run.status, 0);
  std::tm now{};
  std::time_t t = std::time(nullptr);
  gmtime_r(&t, &now);
  std::string access = read_file(dir.file("C:/shop/db/access_log"));
  std::smatch fields;
  ASSERT_TRUE(std::regex_match(
      access, fields, std::regex(R"(\[(\d\d)/(\d\d)/(\d+) \d\d:\d\d:\d\d\] unknown LOGIN successful\. User bob\r\n)")))
      << access;
  // The year field is years since 1900, compared with `gmtime_r` under TZ=UTC.
  EXPECT_EQ(std::stoi(fields[3]), now.tm_year);  // years since 1900: 126 in 2026
  std::string error = read_file(dir.file("C:/shop/db/error_log"));
  std::string expected_tail = " " + std::string(255, 'h') + " ORDER failed. " + std::string(2047 - 8, 'm') + "\r\n";
  ASSERT_GT(error.size(), expected_tail.size());
  EXPECT_EQ(error.substr(error.size() - expected_tail.size()), expected_tail);
}

TEST(Log, MissingDirectoryIsSkippedQuietly) {
  ScratchDir dir;
  ProcessResult run = run_in_child(
      [] {
        set_log_names("no/such/dir/");
        log_access("INIT", "x");
        std::printf("went on\n");
      },
      dir.path());
  EXPECT_EQ(run.out, "went on\r\n");
}

TEST(CompletedName, ReplacesOrAppendsTheExtension) {
  // Only a dot after the last separator is replaced: "my.dir/items" gains ".dbf", and "trailing."
  // loses its dot to ".dbf".
  const std::pair<const char*, const char*> cases[] = {
      {"user.dbf", "user.dbf"},           {"items", "items.dbf"},
      {"stock.old", "stock.dbf"},         {"C:\\my.shop\\user", "C:\\my.shop\\user.dbf"},
      {"my.dir/items", "my.dir/items.dbf"}, {"trailing.", "trailing.dbf"},
  };
  for (const auto& [path, completed] : cases) EXPECT_EQ(completed_name(path, ".dbf"), completed);
}

TEST(OpenFile, FailureNamesTheCompletedFile) {
  ScratchDir dir;
  // "items" does not exist in the scratch directory, so the error names the completed "items.dbf"
  // and the requested mode.
  ProcessResult run = run_in_child([] { open_file("items", ".dbf", "rb"); }, dir.path());
  EXPECT_EQ(run.out, "ERROR: Couldn't create/open file items.dbf with mode rb\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST(MakeTxnId, TimeThenProcessId) {
  // The id and the child's own process id are printed side by side so they can be compared.
  ProcessResult run = run_in_child([] { std::printf("%s|%ld", make_txn_id().c_str(), static_cast<long>(getpid())); });
  std::smatch fields;
  // Three digits for the year, then month, day, hour and minute, then the process id, which is at
  // least five digits.
  ASSERT_TRUE(std::regex_match(run.out, fields, std::regex(R"((\d{3})(\d\d)(\d\d)(\d\d)(\d\d)(\d+)\|(\d+))"))) << run.out;
  std::tm now{};
  std::time_t t = std::time(nullptr);
  gmtime_r(&t, &now);
  EXPECT_EQ(std::stoi(fields[1]), now.tm_year);
  EXPECT_EQ(std::stoi(fields[2]), now.tm_mon + 1);
  EXPECT_GE(fields[6].length(), 5u);
  EXPECT_EQ(std::stol(fields[6]), std::stol(fields[7]));
}

}  // namespace
