// The end of a run that cannot go on, and the file routines that end it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "base/fatal.h"
#include "base/files.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// Both children share dir, so error.log collects the two error texts in order, each followed by
// the empty line its append adds. The captured texts show every line feed as \r\n.
TEST(Fatal, ErrorAndAssertTexts) {
  ScratchDir dir;
  ProcessResult error = run_in_child([] { fatal("Not enough memory"); }, dir.path());
  EXPECT_EQ(error.out, "ERROR: Not enough memory\r\n\r\n");
  EXPECT_EQ(error.status, 0);
  // The condition is false, so checkf formats its text and ends. An assertion adds no empty line
  // to standard output.
  ProcessResult assertion = run_in_child([] { checkf(1 + 1 == 3, "LEN %s", "< 0"); }, dir.path());
  EXPECT_EQ(assertion.out, "ASSERT: LEN < 0\r\n");
  EXPECT_EQ(read_file(dir.file("error.log")), "ERROR: Not enough memory\r\n\r\nASSERT: LEN < 0\r\n\r\n");
  ProcessResult passes = run_in_child(
      [] {
        check(true, "never");
        std::printf("went on\n");
      },
      dir.path());
  EXPECT_EQ(passes.out, "went on\r\n");
}

TEST(Fatal, LongTextIsCutNotOverrun) {
  // fatalf keeps 255 of the e's. "ERROR: " plus them is cut at 255 again, leaving 248 e's and
  // losing the built line feed, so only fatal's own line end follows.
  ProcessResult run = run_in_child([] { fatalf("%s", std::string(1000, 'e').c_str()); });
  EXPECT_EQ(run.out, "ERROR: " + std::string(248, 'e') + "\r\n");
}

TEST(Fatal, StillEndsWhenErrorLogCannotBeWritten) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("error.log"));  // a directory cannot be appended to
  ProcessResult run = run_in_child([] { fatal("x"); }, dir.path());
  // The log cannot be appended to, yet the output and status are those of any fatal.
  EXPECT_EQ(run.out, "ERROR: x\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

// The plain end: its text and a line feed after what the run wrote, the
// status it was given, nothing logged; the formatted one is cut to 1023.
TEST(EndRun, AnswersLastAndEndsWithItsStatus) {
  ScratchDir dir;
  ProcessResult plain = run_in_child(
      [] {
        std::printf("before|");
        base::end_run("Division by zero!");
      },
      dir.path());
  EXPECT_EQ(plain.out, "before|Division by zero!\r\n");
  EXPECT_EQ(plain.status, 0);
  // A status of -1 is seen as 255, the low eight bits of the exit status.
  ProcessResult refused = run_in_child([] { base::end_run("Could not lock file 'x'", -1); }, dir.path());
  EXPECT_EQ(refused.out, "Could not lock file 'x'\r\n");
  EXPECT_EQ(refused.status, 255);
  // end_runf's 1024-byte buffer keeps 1023 characters, so "=7" never appears.
  ProcessResult formatted = run_in_child([] { base::end_runf("%s=%d", std::string(2000, 'v').c_str(), 7); });
  EXPECT_EQ(formatted.out, std::string(1023, 'v') + "\r\n");
  EXPECT_FALSE(file_exists(dir.file("error.log")));
}

// A program that takes the ends for itself gets each text with its kind, and
// nothing reaches standard output or "error.log".
TEST(EndRun, ReporterTakesEveryEnd) {
  ScratchDir dir;
  static const auto report = [](base::EndKind kind, std::string_view text) {
    std::fprintf(stderr, "%s<%.*s>", kind == base::EndKind::kError ? "error" : "answer", static_cast<int>(text.size()),
                 text.data());
  };
  // An error reports its text with its line end and ends with status 1, though fatal passes 0. An
  // answer reports its text without the line feed.
  const struct {
    void (*end)();
    const char* reported;
    int status;
  } cases[] = {
      {[] { fatal("gone"); }, "error<ERROR: gone\n>", 1},
      {[] { check(false, "LEN < 0"); }, "error<ASSERT: LEN < 0\n>", 1},
      {[] { base::end_run("Number overflow", 0); }, "answer<Number overflow>", 0},
      {[] { base::end_run("refused", -1); }, "answer<refused>", 255},
  };
  for (const auto& c : cases) {
    ProcessResult run = run_in_child(
        [&] {
          // The reporter is set inside the child, so it belongs only to that process.
          base::set_end_reporter(report);
          c.end();
        },
        dir.path());
    EXPECT_EQ(run.err, c.reported);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, c.status);
  }
  EXPECT_FALSE(file_exists(dir.file("error.log")));
}

TEST(CompletedName, ReplacesOrAppendsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"user.dbf", "user.dbf"},
      {"items", "items.dbf"},
      {"stock.old", "stock.dbf"},
      {"C:\\my.shop\\user", "C:\\my.shop\\user.dbf"},
      {"my.dir/items", "my.dir/items.dbf"},
      {"trailing.", "trailing.dbf"},
  };
  for (const auto& [path, completed] : cases) EXPECT_EQ(base::completed_name(path, ".dbf"), completed);
}

TEST(OpenFile, FailureNamesTheCompletedFile) {
  ScratchDir dir;
  // There is no items.dbf in the fresh directory, so opening it for reading fails, and the message
  // names the completed file.
  ProcessResult run = run_in_child([] { base::open_file("items", ".dbf", "rb"); }, dir.path());
  EXPECT_EQ(run.out, "ERROR: Couldn't create/open file items.dbf with mode rb\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST(MakeTxnId, TimeThenProcessId) {
  ProcessResult run =
      run_in_child([] { std::printf("%s|%ld", base::make_txn_id().c_str(), static_cast<long>(getpid())); });
  std::smatch fields;
  // The year field has three digits: %02d prints tm_year (years since 1900) at full width once it
  // passes 99.
  ASSERT_TRUE(std::regex_match(run.out, fields, std::regex(R"((\d{3})(\d\d)(\d\d)(\d\d)(\d\d)(\d+)\|(\d+))")))
      << run.out;
  std::tm now{};
  std::time_t t = std::time(nullptr);
  gmtime_r(&t, &now);
  EXPECT_EQ(std::stoi(fields[1]), now.tm_year);
  EXPECT_EQ(std::stoi(fields[2]), now.tm_mon + 1);
  // %05ld pads the process id to at least five digits.
  EXPECT_GE(fields[6].length(), 5u);
  EXPECT_EQ(std::stol(fields[6]), std::stol(fields[7]));
}

}  // namespace
