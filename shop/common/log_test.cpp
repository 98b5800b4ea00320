// The merchant's logs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "shop/common/log.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Runs in a child so that the environment changes and the log names stay out of the test process.
TEST(Log, LineFormatAndPlace) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.file("C:/shop/db"));
  ProcessResult run = run_in_child(
      [] {
        // With TZ set to UTC, the local time in the log matches the `gmtime_r` year checked below.
        setenv("TZ", "UTC", 1);
        unsetenv("REMOTE_HOST");
        // Written before any names are set, so it is skipped. The regex below matching a single
        // line shows it left no trace.
        log_access("LOGIN", "never written %d", 1);  // no names yet
        set_log_names("C:/shop/db/");
        log_access("LOGIN", "successful. User %s", "bob");
        // A 300-character host should appear cut to 255.
        setenv("REMOTE_HOST", std::string(300, 'h').c_str(), 1);
        // "failed. " takes 8 of the 2047 message characters, leaving 2039 'm' of the 3000.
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
  // The regex group holds the year field, which is compared with years since 1900.
  EXPECT_EQ(std::stoi(fields[3]), now.tm_year);  // years since 1900: 126 in 2026
  std::string error = read_file(dir.file("C:/shop/db/error_log"));
  // Only the tail is compared, because the timestamp's seconds are not known in advance.
  std::string expected_tail = " " + std::string(255, 'h') + " ORDER failed. " + std::string(2047 - 8, 'm') + "\r\n";
  ASSERT_GT(error.size(), expected_tail.size());
  EXPECT_EQ(error.substr(error.size() - expected_tail.size()), expected_tail);
}

// Opening fails in a directory that does not exist, the writer returns, and the child goes on to
// print.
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

}  // namespace

}  // namespace shop
