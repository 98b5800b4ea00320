// Runs cut short at every call that changes a file. A first NEWUSER, a
// NEWORDER, an UPDATE and an UPDORDER run once under strace, which lists
// their writes, syncs, renames and removals: these have to come in the order
// that makes what the run stores survive a power cut (shop_file_changes.h).
// Then each runs again on a fresh copy of the database once per listed call,
// killed right before it, and once more with that call failing as on a full
// disk. After each cut the next run has to work, and the
// tables, read by the independent reader, must hold the cut command's
// customer or order whole or not at all, never a temporary table beside
// them; what was answered "Ok" must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "tests/support/independent_dbf.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_file_changes.h"
#include "tests/support/shop_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kFileChanges =
    "trace=write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat";
const std::vector<std::string> kTables = {"user.dbf", "uval.dbf", "ord.dbf", "oval.dbf", "info.dbf"};
constexpr int kKilled = 128 + 9;
constexpr const char* kMemoryFileSystem = "/dev/shm";

// The occurrence-th call of a system call in a run, counted from 1 (strace
// counts each call by name).
struct Call {
  std::string name;
  int occurrence = 0;
};

// Table rows as the independent reader shows them, by file name, and the
// answer of the run after the cut one.
struct State {
  std::string next_answer;
  std::map<std::string, std::vector<std::string>> rows;
};

struct Scenario {
  std::vector<std::vector<std::string>> setup;  // requests that make the database first
  std::vector<std::string> cut;                 // the request that is cut short
  std::string cut_answer;                       // its answer when it runs through
  std::vector<std::string> next;                // the request after it
  State without, with;                          // after `next`, when `cut` stored nothing / all
};

struct Fault {
  const char* name;
  const char* action;  // strace's inject action
};
const Fault kFaults[] = {{"killed", "signal=KILL"}, {"full disk", "error=ENOSPC"}};

std::string body_of(const std::vector<std::string>& command) {
  std::vector<std::string> lines = {"x", "y", "db"};
  lines.insert(lines.end(), command.begin(), command.end());
  return request_body(lines);
}

ProcessResult run_in(const std::string& cwd, const std::vector<std::string>& command,
                     const std::vector<std::string>& wrapper = {}) {
  return run_shop_request({.body = body_of(command), .cwd = cwd, .wrapper = wrapper});
}

// The strace wrapper that lists the file changes of a run into `trace`.
std::vector<std::string> tracing_into(const std::string& trace) {
  std::vector<std::string> wrapper = {kStrace, "-o", trace};
  wrapper.insert(wrapper.end(), kFileChangeTrace.begin(), kFileChangeTrace.end());
  return wrapper;
}

// Runs `command` on the database "db" of the working directory `cwd` and
// expects its file changes to keep the durability promise.
void expect_promise_kept(const std::string& cwd, const std::vector<std::string>& command) {
  std::map<std::string, int> counts;
  for (const std::string& table : kTables)
    if (file_exists(cwd + "/db/" + table)) counts[table] = stored_count(cwd + "/db/" + table);
  const std::string trace = cwd + "/trace";
  ProcessResult traced = run_in(cwd, command, tracing_into(trace));
  EXPECT_EQ(traced.status, 0) << traced.err;
  EXPECT_EQ(broken_promises(file_changes(read_file(trace)), counts), std::vector<std::string>{})
      << "the run's file changes:\n"
      << read_file(trace);
}

// The calls of `command` that change files, in the order the run makes them;
// the order has to keep the durability promise.
std::vector<Call> file_changes_of(const std::string& pristine, const std::vector<std::string>& command) {
  ScratchDir run;
  fs::copy(pristine, run.file("db"), fs::copy_options::recursive);
  const std::string trace = run.file("trace");
  expect_promise_kept(run.path(), command);
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  std::istringstream lines(read_file(trace));
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t paren = line.find('(');
    std::string name = line.substr(0, paren);
    if (paren == std::string::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::islower(c) || std::isdigit(c) || c == '_'; }))
      continue;
    calls.push_back({name, ++seen[name]});
  }
  return calls;
}

struct Cut {
  std::string where;
  std::string dir;  // the database directory
  ProcessResult run;
  std::string next_answer;
};

void check_scenario(const Scenario& scenario) {
  ShopDatabaseDir setup;
  for (const std::vector<std::string>& request : scenario.setup) ASSERT_EQ(setup.answer(request).substr(0, 3), "Ok\n");
  const std::string pristine = setup.file("");
  const std::vector<Call> calls = file_changes_of(pristine, scenario.cut);
  ASSERT_GT(calls.size(), 5u) << "strace lists the run's writes";

  // The cuts are made by strace, not by the disk: on a memory file system,
  // where there is one, syncs cost nothing and the many runs stay quick.
  ScratchDir work(fs::is_directory(kMemoryFileSystem) ? kMemoryFileSystem : "");
  std::vector<Cut> cuts;
  for (const Fault& fault : kFaults) {
    for (const Call& call : calls) {
      Cut cut;
      cut.where = std::string(fault.name) + " at " + call.name + " #" + std::to_string(call.occurrence);
      const std::string cwd = work.file(std::to_string(cuts.size()));
      fs::create_directory(cwd);
      cut.dir = cwd + "/db/";
      fs::copy(pristine, cut.dir, fs::copy_options::recursive);
      const std::string inject =
          "inject=" + call.name + ":" + fault.action + ":when=" + std::to_string(call.occurrence);
      cut.run =
          run_in(cwd, scenario.cut, {kStrace, "-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e", inject});
      cut.next_answer = answer_text(run_in(cwd, scenario.next));
      cuts.push_back(cut);
    }
  }

  std::vector<std::string> tables;
  for (const auto& [table, rows] : scenario.with.rows) tables.push_back(table);
  std::vector<std::string> paths;
  for (const Cut& cut : cuts)
    for (const std::string& table : tables) paths.push_back(cut.dir + table);
  const std::vector<IndependentDbf> read = read_all_with_independent_reader(paths);
  ASSERT_EQ(read.size(), paths.size());

  std::map<std::string, int> outcomes;  // fault name and "with" / "without" -> count
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const Cut& cut = cuts[i];
    SCOPED_TRACE(cut.where);
    const bool killed = cut.where.rfind(kFaults[0].name, 0) == 0;
    if (killed) {
      EXPECT_EQ(cut.run.status, kKilled) << "the run was cut";
    }
    State state{cut.next_answer, {}};
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const IndependentDbf& table = read[i * tables.size() + t];
      EXPECT_TRUE(table.ok) << tables[t] << ": " << table.error;
      state.rows[tables[t]] = table.rows;
    }
    const bool stored = state.rows == scenario.with.rows && state.next_answer == scenario.with.next_answer;
    const bool untouched = state.rows == scenario.without.rows && state.next_answer == scenario.without.next_answer;
    EXPECT_TRUE(stored || untouched) << "next answer: " << state.next_answer << "\n"
                                     << testing::PrintToString(state.rows);
    if (answer_text(cut.run) == scenario.cut_answer) {
      EXPECT_TRUE(stored) << "answered Ok but not stored";
    }
    for (const auto& entry : fs::directory_iterator(cut.dir))
      EXPECT_NE(entry.path().filename().string().front(), '~') << entry.path() << " is left over";
    outcomes[std::string(killed ? "killed" : "full disk") + (stored ? " with" : " without")] += 1;
  }
  // Cuts early and late in the run: both outcomes are seen.
  EXPECT_GT(outcomes["killed with"], 0);
  EXPECT_GT(outcomes["killed without"], 0);
  std::cout << "[          ] " << calls.size() << " calls cut; outcomes:";
  for (const auto& [outcome, count] : outcomes) std::cout << " " << outcome << " " << count << ";";
  std::cout << "\n";
}

const std::vector<std::string> kSignUpBob = {"NEWUSER", "bob", "pw", "email=b@x"};
const std::vector<std::string> kFirstOrder = {"NEWORDER", "bob", "First", "2", "2 x Tea", "1 x Cup"};
const std::vector<std::string> kFirstItems = {" 0|item0|2 x Tea", " 0|item1|1 x Cup"};

TEST(ShopCrash, FirstNewUserLeavesTheCustomerWholeOrAbsent) {
  Scenario scenario;
  scenario.cut = {"NEWUSER", "bob", "pw", "email=b@x", "name=Bob", "phone=123", ""};
  scenario.cut_answer = "Ok\n";
  scenario.next = {"NEWUSER", "amy", "pw", "email=a@x", ""};
  scenario.with = {"Ok\n",
                   {{"user.dbf", {" 0|bob|pw|b@x|Bob", " 1|amy|pw|a@x|"}},
                    {"uval.dbf", {" 0|email|b@x", " 0|name|Bob", " 0|phone|123", " 1|email|a@x"}},
                    {"ord.dbf", {}},
                    {"oval.dbf", {}},
                    {"info.dbf", {" "}}}};
  scenario.without = {"Ok\n",
                      {{"user.dbf", {" 0|amy|pw|a@x|"}},
                       {"uval.dbf", {" 0|email|a@x"}},
                       {"ord.dbf", {}},
                       {"oval.dbf", {}},
                       {"info.dbf", {" "}}}};
  check_scenario(scenario);
}

TEST(ShopCrash, NewOrderLeavesTheOrderWholeOrAbsent) {
  Scenario scenario;
  scenario.setup = {kSignUpBob, kFirstOrder};
  scenario.cut = {"NEWORDER", "bob", "Second", "3", "A", "B", "C"};
  scenario.cut_answer = "Ok\n1\n";
  scenario.next = {"NEWORDER", "bob", "Third", "1", "X"};
  std::vector<std::string> items = kFirstItems;
  items.insert(items.end(), {" 1|item0|A", " 1|item1|B", " 1|item2|C", " 2|item0|X"});
  scenario.with = {
      "Ok\n2\n",
      {{"ord.dbf", {" 0|0|bob|no=0|First||", " 1|0|bob|no=1|Second||", " 2|0|bob|no=2|Third||"}}, {"oval.dbf", items}}};
  items = kFirstItems;
  items.push_back(" 1|item0|X");
  scenario.without = {"Ok\n1\n",
                      {{"ord.dbf", {" 0|0|bob|no=0|First||", " 1|0|bob|no=1|Third||"}}, {"oval.dbf", items}}};
  check_scenario(scenario);
}

TEST(ShopCrash, UpdateLeavesTheOldOrTheNewCustomer) {
  Scenario scenario;
  scenario.setup = {{"NEWUSER", "bob", "pw", "email=b@x", "name=Bob", "phone=123", ""}};
  scenario.cut = {"UPDATE", "bob", "pw", "email=new@x", "name=Robert", "phone=456", "fax=1", ""};
  scenario.cut_answer = "Ok\n";
  scenario.next = {"LOGIN", "bob", "pw"};
  scenario.with = {"Ok\nemail=new@x\nname=Robert\nphone=456\nfax=1\nSTOP=OK\n",
                   {{"user.dbf", {" 0|bob|pw|new@x|Robert"}},
                    {"uval.dbf", {" 0|email|new@x", " 0|name|Robert", " 0|phone|456", " 0|fax|1"}}}};
  scenario.without = {
      "Ok\nemail=b@x\nname=Bob\nphone=123\nSTOP=OK\n",
      {{"user.dbf", {" 0|bob|pw|b@x|Bob"}}, {"uval.dbf", {" 0|email|b@x", " 0|name|Bob", " 0|phone|123"}}}};
  check_scenario(scenario);
}

// The run after an UPDATE that was cut short just before its journal was
// removed puts the old rows back, and keeps the promise while it does.
TEST(ShopCrash, RollBackKeepsThePromise) {
  ShopDatabaseDir db;
  ASSERT_EQ(db.answer({"NEWUSER", "bob", "pw", "email=b@x", "phone=1", ""}), "Ok\n");
  ProcessResult cut = run_in(db.cwd(), {"UPDATE", "bob", "pw", "email=c@x", "fax=2", ""},
                             {kStrace, "-qq", "-o", "/dev/null", "-P", "db/undo", "-P", "undo", "-e",
                              "trace=unlink,unlinkat", "-e", "inject=all:signal=KILL"});
  ASSERT_EQ(cut.status, kKilled);
  ASSERT_TRUE(file_exists(db.file("undo")));
  expect_promise_kept(db.cwd(), {"LOGIN", "bob", "pw"});
  EXPECT_EQ(db.table("uval.dbf").rows, (std::vector<std::string>{" 0|email|b@x", " 0|phone|1"}));
  EXPECT_EQ(db.table("user.dbf").rows, (std::vector<std::string>{" 0|bob|pw|b@x|"}));
}

TEST(ShopCrash, UpdOrderLeavesTheOldOrTheNewText) {
  Scenario scenario;
  scenario.setup = {kSignUpBob, kFirstOrder};
  scenario.cut = {"UPDORDER", "0", "Paid"};
  scenario.cut_answer = "Ok\n";
  scenario.next = {"NEWORDER", "bob", "Third", "1", "X"};
  std::vector<std::string> items = kFirstItems;
  items.push_back(" 1|item0|X");
  scenario.with = {"Ok\n1\n", {{"ord.dbf", {" 0|0|bob|Paid||", " 1|0|bob|no=1|Third||"}}, {"oval.dbf", items}}};
  scenario.without = {"Ok\n1\n",
                      {{"ord.dbf", {" 0|0|bob|no=0|First||", " 1|0|bob|no=1|Third||"}}, {"oval.dbf", items}}};
  check_scenario(scenario);
}

}  // namespace
