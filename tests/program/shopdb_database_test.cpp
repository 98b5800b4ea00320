// The shop database as a whole: creation of a new one, completion of a
// partial one, the directory and lock-file refusals, and the lock that keeps
// concurrent runs apart.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "tests/support/shop_database_dir.h"
#include "tests/support/shop_runner.h"

namespace {

namespace fs = std::filesystem;

// The two log lines a run writes when it makes a new database in "db"; the program prints the
// directory with a backslash after its name.
const std::vector<std::string> kCreated = {"INIT CREATING NEW DATABASE IN: db\\",
                                           "INIT DATABASE IN db\\ WAS SUCCESSFULLY CREATED"};

// Sorts the names, so comparisons don't depend on the order the directory is read in;
// directory_iterator throws if `dir` does not exist.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ShopDatabase, FirstCommandCreatesTheTables) {
  ShopDatabaseDir db;
  // The first run, a CHECKPWD with an empty password, creates the tables, logs the two creation
  // lines and then the admin logon.
  const ShopStep create[] = {{{"CHECKPWD", ""}, "Ok\n", {kCreated[0], kCreated[1], "CHECKPWD Admin logon"}}};
  run_steps(db, create);
  // Exactly five tables, the lock file and the access log: nothing else, such as a temporary
  // table, is left behind.
  EXPECT_EQ(files_in(db.file("")), (std::vector<std::string>{"access_log", "info.dbf", "lockfile", "ord.dbf",
                                                             "oval.dbf", "user.dbf", "uval.dbf"}));
  // The lock is taken on the file itself, so the lock file stays empty.
  EXPECT_EQ(read_file(db.file("lockfile")), "");

  struct Expected {
    const char* name;
    std::size_t size;
    const char* fields;
    std::vector<std::string> rows;
  };
  // Each empty table is a 32-byte header, 32 bytes per field and two more bytes: user.dbf has 5
  // fields, so 32 + 5 × 32 + 2 = 194. info.dbf has 1 field (66 bytes) plus one record of 33 bytes,
  // a flag byte and the 32 characters of ADMPWD.
  const Expected tables[] = {
      {"user.dbf", 194, "fields ID N 6 0, USERID C 20 0, PASSWORD C 20 0, EMAIL C 60 0, NAME C 60 0", {}},
      {"uval.dbf", 130, "fields ID N 6 0, NAME C 20 0, VALUE C 255 0", {}},
      {"ord.dbf", 226, "fields ID N 6 0, UID N 6 0, UNAME C 20 0, INFO C 200 0, SUM N 6 2, DATE D 6 0", {}},
      {"oval.dbf", 130, "fields ID N 6 0, NAME C 20 0, VALUE C 255 0", {}},
      {"info.dbf", 66 + 33, "fields ADMPWD C 32 0", {" "}},
  };
  for (const Expected& table : tables) {
    EXPECT_EQ(fs::file_size(db.file(table.name)), table.size) << table.name;
    IndependentDbf read = db.table(table.name);
    ASSERT_TRUE(read.ok) << table.name << ": " << read.error;
    EXPECT_EQ(read.fields, table.fields);
    EXPECT_EQ(read.rows, table.rows) << table.name;
  }
  // The single info.dbf record starts at byte 66: an active flag followed by 32 spaces, an empty
  // admin password.
  EXPECT_EQ(read_file(db.file("info.dbf")).substr(66), " " + std::string(32, ' '));

  // A second run finds the tables and logs only the logon, with no creation lines.
  const ShopStep again[] = {{{"CHECKPWD", ""}, "Ok\n", {"CHECKPWD Admin logon"}}};
  run_steps(db, again);
}

// Only the missing tables are created; the rows of the others stay. An empty
// file, as a creation that never finished leaves, counts as missing.
TEST(ShopDatabase, PartialDatabaseIsCompleted) {
  ShopDatabaseDir db;
  const ShopStep before[] = {
      {{"NEWUSER", "bob", "pw", "email=b@x"}, "Ok\n", {kCreated[0], kCreated[1], "NEWUSER successful. User bob added"}},
      {{"NEWORDER", "bob", "First", "1", "1 x Tea"}, "Ok\n0\n", {"ORDER number 0 from user bob"}},
  };
  run_steps(db, before);
  // user.dbf is kept to show that completing the other tables does not rewrite it.
  const std::string users = read_file(db.file("user.dbf"));
  // Both kinds of missing table are made: ord.dbf is removed, and oval.dbf is left empty as an
  // unfinished creation would leave it.
  fs::remove(db.file("ord.dbf"));
  write_file(db.file("oval.dbf"), "");

  // The first run after the damage recreates both tables and says so in the error log; with
  // ord.dbf empty, order numbering starts at 0 again.
  const ShopStep after[] = {
      {{"LOGIN", "bob", "pw"},
       "Ok\nemail=b@x\nSTOP=OK\n",
       {"LOGIN successful. User bob"},
       {"INTERNAL Table 'db\\ord.dbf' was missing and was created empty.",
        "INTERNAL Table 'db\\oval.dbf' was missing and was created empty."}},
      {{"ALLORDERS"}, "Ok\n"},
      {{"NEWORDER", "bob", "Second", "1", "2 x Cup"}, "Ok\n0\n", {"ORDER number 0 from user bob"}},
      {{"ALLORDERS"}, "Ok\nbob\nno=0|Second\n2 x Cup\n\n"},
  };
  run_steps(db, after);
  EXPECT_EQ(read_file(db.file("user.dbf")).substr(32), users.substr(32)) << "only the header's date may change";
}

// A way to break the database directory, and the answer and error-log lines every command must
// then get.
struct Refusal {
  const char* name;
  std::function<void(const ShopDatabaseDir&)> arrange;
  std::string answer;
  std::vector<std::string> error_log;
};

TEST(ShopDatabase, DirectoryAndLockFileRefusals) {
  const Refusal refusals[] = {
      {"no directory",
       [](const ShopDatabaseDir& db) { fs::remove(db.file("")); },
       "Could not write to directory 'db\\'. Might be it is not exists. Please check permissions.\n",
       {}},
      {"directory is a file",
       [](const ShopDatabaseDir& db) {
         fs::remove(db.file(""));
         write_file(db.cwd() + "/db", "");
       },
       "Could not write to directory 'db\\'. Might be it is not exists. Please check permissions.\n",
       {}},
      {"lock file is a directory",
       [](const ShopDatabaseDir& db) { fs::create_directory(db.file("lockfile")); },
       "Could not write to file 'db\\lockfile'. Please check permissions.\n",
       {"INTERNAL File 'db\\lockfile' is not writable."}},
  };
  // One request of each command, so that each one is shown to check the directory before it
  // touches any table.
  const std::vector<std::vector<std::string>> commands = {
      {"LOGIN", "bob", "pw"},  {"NEWUSER", "bob", "pw"},
      {"UPDATE", "bob", "pw"}, {"NEWORDER", "bob", "t", "0"},
      {"USERORDERS", "bob"},   {"ALLORDERS"},
      {"DELORDER", "0"},       {"UPDORDER", "0", "t"},
      {"CHECKPWD", "x"},       {"SETPWD", "x", "y"},
  };
  for (const Refusal& refusal : refusals) {
    for (const std::vector<std::string>& command : commands) {
      ShopDatabaseDir db;
      refusal.arrange(db);
      const std::vector<std::string> before = files_in(db.cwd());
      // When there is no database directory, the cwd listing stands in; it is only compared if a
      // directory exists after the run.
      const std::vector<std::string> in_db_before = fs::is_directory(db.file("")) ? files_in(db.file("")) : before;
      ProcessResult run = db.request(command);
      const std::string where = std::string(refusal.name) + ", " + command[0];
      EXPECT_EQ(answer_text(run), refusal.answer) << where;
      EXPECT_EQ(run.status, 255) << where;
      // The program writes each error-log line with "unknown " in front, so the expected lines get
      // the same prefix.
      EXPECT_EQ(db.log("error_log"), [&] {
        std::vector<std::string> lines;
        for (const std::string& line : refusal.error_log) lines.push_back("unknown " + line);
        return lines;
      }()) << where;
      // The run makes nothing in the working directory, for example no "db" directory in place of
      // a missing one.
      EXPECT_EQ(files_in(db.cwd()), before) << where;
      if (fs::is_directory(db.file(""))) {
        std::vector<std::string> in_db = files_in(db.file(""));
        // error_log may be written by the refusal itself; every other file in the directory must
        // be as before.
        std::erase(in_db, "error_log");
        EXPECT_EQ(in_db, in_db_before) << where << ": no table is created";
      }
    }
  }
}

// The undo journal that an UPDATE left: one cut short before its end is
// rolled back by the next run, which logs it; a temporary journal is
// removed; a journal that is not the program's stops every run that would
// read the tables, and nothing is written.
TEST(ShopDatabase, JournalsLeftByRunsCutShort) {
  const std::vector<std::string> sign_up = {"NEWUSER", "bob", "pw", "email=b@x", "phone=1", ""};
  const std::vector<std::string> update = {"UPDATE", "bob", "pw", "email=c@x", "phone=2", "fax=3", ""};
  const std::string before = "Ok\nemail=b@x\nphone=1\nSTOP=OK\n";
  {
    SCOPED_TRACE("killed as it removes the journal");
    ShopDatabaseDir db;
    ASSERT_EQ(db.answer(sign_up), "Ok\n");
    // With -P, strace traces only calls on "db/undo" or "undo", so only the removal of the journal
    // is killed and the UPDATE dies with SIGKILL, status 128 + 9.
    ProcessResult cut =
        run_shop_request({.body = request_body({"x", "y", "db"}) + request_body(update),
                          .cwd = db.cwd(),
                          .wrapper = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-P", "db/undo", "-P", "undo", "-e",
                                      "trace=unlink,unlinkat", "-e", "inject=all:signal=KILL"}});
    EXPECT_EQ(cut.status, 128 + 9) << cut.err;
    EXPECT_TRUE(file_exists(db.file("undo")));
    // The next run finds the journal, rolls the rows back to the signed-up values and logs the
    // undo before it answers.
    const ShopStep next[] = {{{"LOGIN", "bob", "pw"},
                              before,
                              {"LOGIN successful. User bob"},
                              {"INTERNAL A change that was cut short was undone from 'db\\undo'."}}};
    run_steps(db, next);
    EXPECT_FALSE(file_exists(db.file("undo")));
    EXPECT_EQ(db.table("uval.dbf").rows, (std::vector<std::string>{" 0|email|b@x", " 0|phone|1"}));
  }
  {
    SCOPED_TRACE("a temporary journal");
    ShopDatabaseDir db;
    ASSERT_EQ(db.answer(sign_up), "Ok\n");
    // A journal under the temporary name is not applied: it is removed and the old values are
    // answered.
    write_file(db.file("~undo"), "half a journal");
    EXPECT_EQ(db.answer({"LOGIN", "bob", "pw"}), before);
    EXPECT_FALSE(file_exists(db.file("~undo")));
  }
  // One file has no journal header at all, the other has a header line followed by content the
  // program rejects; each is refused by a read-only LOGIN and an UPDATE alike.
  for (const std::string& damaged : {std::string("not a journal"), std::string("Tradewell undo journal 1\n\1")}) {
    SCOPED_TRACE("a damaged journal: " + damaged);
    ShopDatabaseDir db;
    ASSERT_EQ(db.answer(sign_up), "Ok\n");
    write_file(db.file("undo"), damaged);
    const std::string uval = read_file(db.file("uval.dbf"));
    for (const std::vector<std::string>& command : {std::vector<std::string>{"LOGIN", "bob", "pw"}, update})
      EXPECT_EQ(db.answer(command), "ERROR: Journal db\\undo is damaged\n\n");
    // Neither the table nor the damaged journal is changed by the refused runs.
    EXPECT_EQ(read_file(db.file("uval.dbf")), uval);
    EXPECT_EQ(read_file(db.file("undo")), damaged);
  }
}

// Paths are cut to 511 characters: in a longer directory the probe files
// would be other files' names cut short, and they must not be emptied.
TEST(ShopDatabase, OverlongDirectoryIsRefusedUntouched) {
  ScratchDir work;
  // 2 + 250 + 1 + 250 + 1 = 504, so a 7-letter name reaches 511: "lockfil" is "lockfile" cut
  // short.
  const std::string dir = "d/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "/";  // 504 characters
  fs::create_directories(work.file(dir));
  for (const char* cut_name : {"writete", "lockfil"}) write_file(work.file(dir + cut_name), "merchant's data");
  ProcessResult run = run_shop_request({.body = request_body({"x", "y", dir, "CHECKPWD", ""}), .cwd = work.path()});
  EXPECT_EQ(answer_text(run),
            "Could not write to directory '" + dir + "'. Might be it is not exists. Please check permissions.\n");
  EXPECT_EQ(run.status, 255);
  // No file is created in the overlong directory, and each existing file keeps its bytes.
  EXPECT_EQ(files_in(work.file(dir)), (std::vector<std::string>{"lockfil", "writete"}));
  for (const char* cut_name : {"writete", "lockfil"})
    EXPECT_EQ(read_file(work.file(dir + cut_name)), "merchant's data");
}

// The exclusive lock on "lockfile", held here the way every run takes it.
class HeldLock {
 public:
  // A read-only descriptor is enough for flock; O_CREAT makes the lock file if it is missing, and
  // the constructor blocks until the lock is held.
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  // Closing the descriptor drops the flock; setting -1 keeps the destructor from closing it a
  // second time after an explicit release.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(ShopDatabase, RunWaitsWhileAnotherHoldsTheLock) {
  ShopDatabaseDir db;
  HeldLock lock(db.file("lockfile"));
  // The request runs on another thread so that this one can watch it wait and then free the lock.
  auto run = std::async(std::launch::async, [&] { return db.request({"NEWUSER", "bob", "pw"}); });
  // A run still going after 2 seconds is taken as waiting for the lock.
  EXPECT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::timeout) << "the run went on unlocked";
  // While it waits, the run has not created any table.
  EXPECT_FALSE(fs::exists(db.file("user.dbf")));
  lock.release();
  // After the release, the waiting run takes the lock and completes its NEWUSER normally.
  ProcessResult done = run.get();
  EXPECT_EQ(answer_text(done), "Ok\n");
  EXPECT_EQ(done.status, 0);
}

// The wait is configured short here; by default it is 30 seconds.
TEST(ShopDatabase, RunGivesUpAfterTheBoundedWait) {
  ShopDatabaseDir db;
  HeldLock lock(db.file("lockfile"));
  // TRADEWELL_LOCK_WAIT_SECONDS sets the wait for each run; the answer and the error log quote the
  // configured seconds, and the run ends with status 255.
  const ShopStep refused[] = {
      {{"NEWUSER", "bob", "pw"},
       "Could not lock file 'db\\lockfile' within 2 seconds. Please try again later.\n",
       {},
       {"INTERNAL failed. File 'db\\lockfile' stayed locked for 2 seconds."},
       255,
       {{"TRADEWELL_LOCK_WAIT_SECONDS", "2"}}},
      {{"LOGIN", "bob", "pw"},
       "Could not lock file 'db\\lockfile' within 1 seconds. Please try again later.\n",
       {},
       {"INTERNAL failed. File 'db\\lockfile' stayed locked for 1 seconds."},
       255,
       {{"TRADEWELL_LOCK_WAIT_SECONDS", "1"}}},
  };
  run_steps(db, refused);
  // Neither refused run created a table.
  EXPECT_FALSE(fs::exists(db.file("user.dbf")));
}

// A lock that the file system refuses (as a shared volume that lost its
// servers does) is answered at once with the system's reason, not as a wait.
TEST(ShopDatabase, LockRefusedByTheFileSystemIsToldWithItsReason) {
  ShopDatabaseDir db;
  // strace makes every flock call fail with ENOLCK, whose system message is "No locks available".
  ProcessResult run = run_shop_request({.body = request_body({"x", "y", "db", "NEWUSER", "bob", "pw"}),
                                        .cwd = db.cwd(),
                                        .wrapper = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", "trace=flock",
                                                    "-e", "inject=flock:error=ENOLCK"}});
  EXPECT_EQ(answer_text(run), "Could not lock file 'db\\lockfile': No locks available. Please try again later.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(db.log("error_log"),
            std::vector<std::string>{
                "unknown INTERNAL failed. File 'db\\lockfile' could not be locked: No locks available."});
  // The refused run did not create the user table.
  EXPECT_FALSE(fs::exists(db.file("user.dbf")));
}

}  // namespace
