/*
 * Pairs a ScratchDir holding a "db" subdirectory with shop requests run in that scratch directory,
 * so "db" resolves relative to it. run_steps notes how many lines each log has before a request.
 * It then compares only the lines added after it with the step's expected lines, each given the
 * "unknown " host prefix. run_steps_keeping_tables feeds it one step at a time around table
 * snapshots.
 */
#include "tests/support/shop_database_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

ShopDatabaseDir::ShopDatabaseDir() { std::filesystem::create_directory(work.file("db")); }

ProcessResult ShopDatabaseDir::request(const std::vector<std::string>& command_and_args,
                                       const std::map<std::string, std::string>& env) const {
  // Every request starts with these three lines, the third being the database directory.
  std::vector<std::string> lines = {"x", "y", "db"};
  lines.insert(lines.end(), command_and_args.begin(), command_and_args.end());
  return run_shop_request({.body = request_body(lines), .cwd = work.path(), .env = env});
}

std::string ShopDatabaseDir::answer(const std::vector<std::string>& command_and_args) const {
  return answer_text(request(command_and_args));
}

std::vector<std::string> ShopDatabaseDir::log(const std::string& name) const {
  return log_lines(read_file(file(name)));
}

IndependentDbf ShopDatabaseDir::table(const std::string& name) const {
  return read_with_independent_reader(file(name));
}

namespace {

std::vector<std::string> lines_after(const std::vector<std::string>& now, std::size_t before) {
  // min covers a log that shrank: with before 5 and only 3 lines now, the result is empty.
  return {now.begin() + static_cast<long>(std::min(before, now.size())), now.end()};
}

std::vector<std::string> with_host(const std::vector<std::string>& lines) {
  std::vector<std::string> full;
  // Empty expected lines are kept as they are, without the prefix.
  for (const std::string& line : lines) full.push_back(line.empty() ? line : "unknown " + line);
  return full;
}

}  // namespace

void run_steps(const ShopDatabaseDir& database, std::span<const ShopStep> steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ShopStep& step = steps[i];
    const std::size_t access_before = database.log("access_log").size();
    const std::size_t error_before = database.log("error_log").size();
    ProcessResult run = database.request(step.request, step.env);
    // Labels each failure, for example "step 2: " followed by the command word.
    const std::string where = "step " + std::to_string(i) + ": " + (step.request.empty() ? "" : step.request[0]);
    EXPECT_EQ(answer_text(run), step.answer) << where;
    EXPECT_EQ(run.status, step.status) << where << "\n" << run.err;
    EXPECT_EQ(lines_after(database.log("access_log"), access_before), with_host(step.access_log)) << where;
    EXPECT_EQ(lines_after(database.log("error_log"), error_before), with_host(step.error_log)) << where;
  }
}

void run_steps_keeping_tables(const ShopDatabaseDir& database, std::span<const ShopStep> steps,
                              const std::vector<std::string>& tables) {
  for (const ShopStep& step : steps) {
    std::vector<std::string> before;
    // Each table is copied byte for byte before every step; a missing table reads as "" both
    // times.
    for (const std::string& table : tables) before.push_back(read_file(database.file(table)));
    // Steps run one at a time so that each gets its own snapshot.
    run_steps(database, {&step, 1});
    if (step.answer.starts_with("Ok")) continue;
    for (std::size_t i = 0; i < tables.size(); ++i)
      EXPECT_TRUE(read_file(database.file(tables[i])) == before[i])
          << tables[i] << " changed by " << (step.request.empty() ? "" : step.request[0]);
  }
}
