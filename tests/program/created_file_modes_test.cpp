// What the program creates gives other local users no right, whatever the
// umask: tables, logs, the lock file, probes, work files, journals, payment
// log. Each creating call of a few requests that together make every kind of
// file is read from strace (so that files a run removes again count too), the
// files left are checked, and another user tries to open them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kCreatingCalls = "trace=open,openat,openat2,creat,mkdir,mkdirat";

// A file or directory a run asked the system to create, with the permissions
// it asked for.
struct Creation {
  std::string call;
  unsigned permissions = 0;
};

std::vector<Creation> creations_in_trace(const std::string& trace) {
  static const std::regex mode(R"((?:mode=|, )(0[0-7]*)[,})])");
  std::vector<Creation> found;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    const bool creates = line.find("O_CREAT") != std::string::npos || line.find("O_TMPFILE") != std::string::npos ||
                         line.starts_with("mkdir") || line.starts_with("creat(");
    if (!creates) continue;
    std::smatch last;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), mode); it != std::sregex_iterator(); ++it) last = *it;
    EXPECT_FALSE(last.empty()) << "no mode in: " << line;
    if (!last.empty()) found.push_back({line, static_cast<unsigned>(std::stoul(last[1], nullptr, 8))});
  }
  return found;
}

// The paths among `paths` that user nobody can open for reading, tried in a
// child that has given up root.
std::vector<std::string> opened_by_another_user(const std::vector<std::string>& paths) {
  const ProcessResult child = run_child([&] {
    if (!become_user("nobody")) ::_exit(2);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const int fd = ::open(paths[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      ::close(fd);
      const unsigned char index = static_cast<unsigned char>(i);
      if (::write(STDOUT_FILENO, &index, 1) != 1) ::_exit(3);
    }
    ::_exit(0);
  });
  EXPECT_EQ(child.status, 0) << "the child as nobody failed: " << child.err;
  std::vector<std::string> opened;
  for (const char index : child.out) opened.push_back(paths.at(static_cast<unsigned char>(index)));
  return opened;
}

// Sets the umask of the test process, which the runs inherit, for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

struct Request {
  const char* makes;               // what the request is here for
  std::vector<std::string> lines;  // after the database directory
};

TEST(CreatedFileModes, NothingTheProgramCreatesOpensToOthers) {
  const PgpTestKey key = make_pgp_test_key(512);
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  std::vector<std::string> mail = {"MAIL"};
  for (const std::string& line : pgp_mail_lines(sink.server(), "orders")) mail.push_back(line);
  mail.insert(mail.end(), {"", "An order"});
  const Request requests[] = {
      {"tables, lock file, write probe, access log", {"NEWUSER", "bob", "pw", "email=b@x", ""}},
      {"error log", {"NEWORDER", "nobody", "text", "0"}},
      {"a customer's update", {"UPDATE", "bob", "pw", "phone=1", "fax=2", ""}},
      {"work files of an encrypted mail", mail},
      {"payment log", {"VALIDATE_CYBERCASH", "4111111111111111", "12/30", "1", "usd 1", "", "", "", "", ""}},
      {"the error file of an ending run", {"ALLORDERS"}},
  };

  for (const mode_t umask_value : {mode_t(022), mode_t(0)}) {
    SCOPED_TRACE("umask " + std::to_string(umask_value));
    ScratchDir top;
    // Others may reach every directory on the way, so that only the files'
    // own permissions can keep them out.
    const std::string cwd = top.file("run");
    fs::create_directories(cwd + "/db");
    for (const std::string& dir : {top.path(), cwd, cwd + "/db"}) ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::vector<std::pair<std::string, std::string>> given = {
        {"pubring.pgp", pgp_public_ring_entry(key, "Shop Orders <orders@example.com>")},
        {"randseed.bin", std::string(408, 's')},
        {"control", "readable by all"}};
    for (const auto& [name, bytes] : given) write_file(cwd + "/db/" + name, bytes);
    ASSERT_EQ(::chmod((cwd + "/db/pubring.pgp").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((cwd + "/db/randseed.bin").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((cwd + "/db/control").c_str(), 0644), 0);

    ScopedUmask umask_of_runs(umask_value);
    std::vector<Creation> creations;
    for (const Request& request : requests) {
      SCOPED_TRACE(request.makes);
      if (std::string(request.makes) == "the error file of an ending run") write_file(cwd + "/db/ord.dbf", "damaged");
      std::vector<std::string> body = {"x", "y", "db"};
      body.insert(body.end(), request.lines.begin(), request.lines.end());
      const std::string trace = top.file("trace");
      ProcessResult run = run_shop_request(
          {.body = request_body(body), .cwd = cwd, .wrapper = {kStrace, "-qq", "-o", trace, "-e", kCreatingCalls}});
      EXPECT_NE(run.status, -1) << run.err;
      std::vector<Creation> made = creations_in_trace(read_file(trace));
      EXPECT_FALSE(made.empty()) << "the request creates something";
      creations.insert(creations.end(), made.begin(), made.end());
    }
    for (const Creation& creation : creations) EXPECT_EQ(creation.permissions & 07, 0u) << creation.call;
    for (const char* kind : {"writetest", "lockfile", "~user.dbf", "access_log", "error_log", "~undo", "pgptemp.",
                             "CCMckLib", "error.log"}) {
      EXPECT_TRUE(std::any_of(creations.begin(), creations.end(),
                              [&](const Creation& c) { return c.call.find(kind) != std::string::npos; }))
          << "no run created " << kind;
    }

    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(cwd)) {
      struct stat status;
      ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
      if (entry.path() == cwd + "/db" || entry.path().filename() == "control") continue;  // the test's own
      EXPECT_EQ(status.st_mode & 07, 0u) << entry.path() << " mode " << std::oct << (status.st_mode & 07777);
      if (S_ISREG(status.st_mode)) left.push_back(entry.path().string());
    }
    ASSERT_TRUE(std::find(left.begin(), left.end(), cwd + "/db/lockfile") != left.end());
    ASSERT_TRUE(std::find(left.begin(), left.end(), cwd + "/error.log") != left.end());
    left.push_back(cwd + "/db/control");
    EXPECT_EQ(opened_by_another_user(left), std::vector<std::string>{cwd + "/db/control"});
  }
}

}  // namespace
