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

TEST(Fatal, LongTextIsCutNotOverrun) {
  ProcessResult run = run_in_child([] { fatalf("%s", std::string(1000, 'e').c_str()); });
  EXPECT_EQ(run.out, "ERROR: " + std::string(248, 'e') + "\r\n");
}

TEST(Fatal, StillEndsWhenErrorLogCannotBeWritten) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("error.log"));  // a directory cannot be appended to
  ProcessResult run = run_in_child([] { fatal("x"); }, dir.path());
  EXPECT_EQ(run.out, "ERROR: x\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST(CompletedName, ReplacesOrAppendsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"user.dbf", "user.dbf"},           {"items", "items.dbf"},
      {"stock.old", "stock.dbf"},         {"C:\\my.shop\\user", "C:\\my.shop\\user.dbf"},
      {"my.dir/items", "my.dir/items.dbf"}, {"trailing.", "trailing.dbf"},
  };
  for (const auto& [path, completed] : cases) EXPECT_EQ(completed_name(path, ".dbf"), completed);
}

TEST(OpenFile, FailureNamesTheCompletedFile) {
  ScratchDir dir;
  ProcessResult run = run_in_child([] { open_file("items", ".dbf", "rb"); }, dir.path());
  EXPECT_EQ(run.out, "ERROR: Couldn't create/open file items.dbf with mode rb\r\n\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST(MakeTxnId, TimeThenProcessId) {
  ProcessResult run = run_in_child([] { std::printf("%s|%ld", make_txn_id().c_str(), static_cast<long>(getpid())); });
  std::smatch fields;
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
