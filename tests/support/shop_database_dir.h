// A shop database for one test: a scratch working directory whose
// subdirectory "db" is the database directory of every request, named as
// the relative path "db" so that answers and logs show it as "db\".
//
// `run_steps` runs a table of requests in order on one database and checks
// each answer, each exit status and the log lines each request added.
// `run_steps_keeping_tables` does the same and checks that every step whose
// answer does not begin with "Ok" leaves the named tables as they were.
//
// `request` runs build/bin/shop on the command and its argument lines, with
// `env` added to its environment.
// `answer` is what the run wrote after the answer header, with each "\r\n"
// turned back into "\n". `log` gives the lines of a log of the database
// directory without their time stamps ("unknown TAG message"); `table`
// reads a table with the independent reader.
#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tests/support/independent_dbf.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

class ShopDatabaseDir {
 public:
  ShopDatabaseDir();

  ProcessResult request(const std::vector<std::string>& command_and_args,
                        const std::map<std::string, std::string>& env = {}) const;
  std::string answer(const std::vector<std::string>& command_and_args) const;
  std::vector<std::string> log(const std::string& name) const;
  IndependentDbf table(const std::string& name) const;

  std::string file(const std::string& name) const { return work.file("db/" + name); }
  const std::string& cwd() const { return work.path(); }

 private:
  ScratchDir work;
};

// One request of a scenario: its lines after the database directory, the
// whole answer after the header, and the lines it adds to each log as
// "TAG message" (the client host is added); `env` is added to the run's
// environment.
struct ShopStep {
  std::vector<std::string> request;
  std::string answer;
  std::vector<std::string> access_log = {};
  std::vector<std::string> error_log = {};
  int status = 0;
  std::map<std::string, std::string> env = {};
};

void run_steps(const ShopDatabaseDir& database, std::span<const ShopStep> steps);
void run_steps_keeping_tables(const ShopDatabaseDir& database, std::span<const ShopStep> steps,
                              const std::vector<std::string>& tables);
