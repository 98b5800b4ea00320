// The merchant's optional safeguards, set in the CGI environment: the
// database root that every database directory must lie in, and the mail
// servers and recipient domains that a MAIL may name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <span>

#include "tests/support/mail_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> all_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string refused_directory(const std::string& dir) {
  return "Could not write to directory '" + dir + "'. Might be it is not exists. Please check permissions.\n";
}

// A scratch directory with the root "shops" (holding "a") beside "outside",
// "shops-b" (a sibling whose name begins like the root's) and, in the root,
// a link "escape" to "outside".
struct RootLayout {
  RootLayout() {
    for (const char* dir : {"shops/a", "outside", "shops-b"}) fs::create_directories(work.file(dir));
    fs::create_directory_symlink(work.file("outside"), work.file("shops/escape"));
  }
  ScratchDir work;
};

TEST(DatabaseRoot, DirectoriesInsideAndOutside) {
  struct Case {
    std::string dir;                  // relative to the working directory
    std::optional<std::string> root;  // relative to the scratch directory; unset: no root
    bool allowed;
  };
  const Case cases[] = {
      {"shops/a/", "shops", true},
      {"shops\\a\\", "shops", true},
      {"shops/", "shops", true},
      {"shops/a/../a/", "shops/", true},
      {"outside/", std::nullopt, true},
      {"outside/", "shops", false},
      {"shops/../outside/", "shops", false},
      {"shops\\a\\..\\..\\outside\\", "shops", false},
      {"shops/escape/", "shops", false},
      {"shops-b/", "shops", false},
      {"shops/missing/", "shops", false},
      {"shops/a/", "missing-root", false},
      {"shops/a/", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir + " under " + c.root.value_or("(no root)"));
    RootLayout layout;
    const ScratchDir& work = layout.work;
    std::map<std::string, std::string> env;
    if (c.root) env["TRADEWELL_DATABASE_ROOT"] = c.root->empty() ? "" : work.file(*c.root);
    const std::vector<std::string> before = all_files(work.path());
    // A command that creates the tables and logs, one that logs a failed
    // mail, and one that touches no file.
    const std::vector<std::vector<std::string>> commands = {
        {"NEWUSER", "bob", "secret", "bob@example.com", "Bob", ""},
        {"MAIL", "bogus", "", "", "bob@example.com", "", "", "", ""},
        {"CHECK", "x"},
    };
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> body = {"x", "y", c.dir};
      body.insert(body.end(), command.begin(), command.end());
      ProcessResult run = run_shop_request({.body = request_body(body), .cwd = work.path(), .env = env});
      if (c.allowed) {
        EXPECT_NE(answer_text(run), refused_directory(c.dir)) << command[0];
      } else {
        EXPECT_EQ(answer_text(run), refused_directory(c.dir)) << command[0];
        EXPECT_EQ(run.status, 255) << command[0];
      }
    }
    if (c.allowed) {
      std::string host_dir = c.dir;
      std::replace(host_dir.begin(), host_dir.end(), '\\', '/');
      EXPECT_TRUE(file_exists(work.file(host_dir + "user.dbf")));
    } else {
      EXPECT_EQ(all_files(work.path()), before) << "nothing is created anywhere";
    }
  }
}

TEST(DatabaseRoot, PaymentFilesOutsideTheRootAreNeverRead) {
  RootLayout layout;
  const ScratchDir& work = layout.work;
  write_file(work.file("outside/merchant_conf"),
             "CCPS_HOST http://127.0.0.1:1/\nDEBUG_LEVEL 5\nDEBUG_FILE " + work.file("outside/mck.log") + "\n");
  ProcessResult run = run_shop_request({.body = request_body({"x", "y", "outside/", "VALIDATE_CYBERCASH", "1", "2"}),
                                        .cwd = work.path(),
                                        .env = {{"TRADEWELL_DATABASE_ROOT", work.file("shops")}}});
  EXPECT_EQ(answer_text(run), refused_directory("outside/"));
  EXPECT_FALSE(file_exists(work.file("outside/mck.log")));
}

// A link on the way to the database directory is changed while a run works
// in it, after the directory was checked: the run keeps to the directory it
// checked, with a root and without one, and nothing lands where the link
// leads now. strace holds the run at its lock for a while, long enough for
// the test to change the link once the run has made its lock file.
TEST(DatabaseRoot, ALinkChangedDuringTheRunLeadsNowhereElse) {
  struct Case {
    const char* name;
    std::string dir;     // the database directory the request names
    std::string link;    // the link that changes, in the scratch directory
    std::string before;  // its target, relative to the link's directory
    std::string after;
    std::string checked;  // where the tables belong, in the scratch directory
    bool with_root;
  };
  const Case cases[] = {
      {"the directory's own link, out of the root", "shops/link/", "shops/link", "a", "../outside", "shops/a", true},
      {"a link further up, out of the root", "shops/up/a/", "shops/up", ".", "../elsewhere", "shops/a", true},
      {"the directory's own link, to another shop", "shops/link/", "shops/link", "a", "b", "shops/a", true},
      {"the directory's own link, no root", "shops/link/", "shops/link", "a", "../outside", "shops/a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir work;
    for (const char* dir : {"shops/a", "shops/b", "outside", "elsewhere/a"}) fs::create_directories(work.file(dir));
    fs::create_directory_symlink(c.before, work.file(c.link));
    std::map<std::string, std::string> env;
    if (c.with_root) env["TRADEWELL_DATABASE_ROOT"] = work.file("shops");
    auto run = std::async(std::launch::async, [&] {
      return run_shop_request({.body = request_body({"x", "y", c.dir, "NEWUSER", "bob", "pw", "email=b@x", ""}),
                               .cwd = work.path(),
                               .env = env,
                               .wrapper = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", "trace=flock", "-e",
                                           "inject=flock:delay_enter=2000000:when=1"}});
    });
    while (!file_exists(work.file(c.checked + "/lockfile")) &&
           run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    ASSERT_FALSE(file_exists(work.file(c.checked + "/user.dbf"))) << "the run went on before the link changed";
    fs::create_directory_symlink(c.after, work.file(c.link + ".new"));
    fs::rename(work.file(c.link + ".new"), work.file(c.link));
    const ProcessResult done = run.get();
    EXPECT_EQ(answer_text(done), "Ok\n") << done.err;
    for (const char* table : {"user.dbf", "uval.dbf", "ord.dbf", "oval.dbf", "info.dbf", "access_log"})
      EXPECT_TRUE(file_exists(work.file(c.checked + "/" + table))) << table;
    for (const char* other : {"shops/b", "outside", "elsewhere/a"})
      EXPECT_TRUE(fs::is_empty(work.file(other)))
          << other << " holds " << testing::PrintToString(all_files(work.file(other)));
  }
}

struct MailCase {
  std::map<std::string, std::string> env;
  std::string server;  // "sink" for the test's own server
  std::string recipient;
  std::optional<std::string> refusal;  // nothing: the mail arrives
};

std::string with_sink(std::string text, const SmtpSink& sink) {
  if (std::size_t at = text.find("sink"); at != std::string::npos) text.replace(at, 4, sink.server());
  return text;
}

void run_mail_cases(std::span<const MailCase> cases) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  for (const MailCase& c : cases) {
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) env[name] = with_sink(value, sink);
    const std::string server = with_sink(c.server, sink);
    SCOPED_TRACE(server + " to " + c.recipient);
    ScratchDir dir;
    const std::size_t before = sink.mails().size();
    MailRun run = run_mail(
        dir, {"plain", server, "text/plain", c.recipient, "Order", "shop@example.com", "", "", "Dear merchant"}, env);
    if (!c.refusal) {
      EXPECT_EQ(run.answer, "Ok\n");
      EXPECT_EQ(sink.mails().size(), before + 1);
      continue;
    }
    EXPECT_EQ(run.answer, with_sink(*c.refusal, sink));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(sink.mails().size(), before) << "nothing is sent";
    EXPECT_EQ(run.error_log, std::vector<std::string>{"unknown MAIL to " + c.recipient + " failed."});
    EXPECT_EQ(run.db_files, std::vector<std::string>{"error_log"}) << "nothing but the log line is written";
  }
}

TEST(MailSafeguards, Servers) {
  const std::string port = [] {
    SmtpSink probe;
    return std::to_string(probe.port());
  }();
  const MailCase cases[] = {
      {{}, "sink", "orders@example.com", std::nullopt},
      {{{"TRADEWELL_MAIL_SERVERS", "sink"}}, "sink", "orders@example.com", std::nullopt},
      {{{"TRADEWELL_MAIL_SERVERS", "mail.example.com, sink"}}, "sink", "orders@example.com", std::nullopt},
      {{{"TRADEWELL_MAIL_SERVERS", "127.0.0.1"}}, "sink", "orders@example.com", "SMTP server not allowed: sink\n"},
      {{{"TRADEWELL_MAIL_SERVERS", "sink"}}, "127.0.0.1", "orders@example.com", "SMTP server not allowed: 127.0.0.1\n"},
      {{{"TRADEWELL_MAIL_SERVERS", "127.0.0.2:" + port}},
       "127.0.0.1:" + port,
       "orders@example.com",
       "SMTP server not allowed: 127.0.0.1:" + port + "\n"},
      {{{"TRADEWELL_MAIL_SERVERS", ""}},
       "127.0.0.1:" + port,
       "orders@example.com",
       "SMTP server not allowed: 127.0.0.1:" + port + "\n"},
  };
  run_mail_cases(cases);
}

TEST(MailSafeguards, Recipients) {
  const MailCase cases[] = {
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}}, "sink", "orders@example.com", std::nullopt},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "shop.test EXAMPLE.COM"}}, "sink", "Orders@Example.Com", std::nullopt},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}},
       "sink",
       "orders@mail.example.com",
       "Recipient not allowed: orders@mail.example.com\n"},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}},
       "sink",
       "victim@evil.test",
       "Recipient not allowed: victim@evil.test\n"},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}},
       "sink",
       "orders@example.com,victim@evil.test",
       "Recipient not allowed: orders@example.com,victim@evil.test\n"},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}},
       "sink",
       "victim%evil.test@example.com",
       "Recipient not allowed: victim%evil.test@example.com\n"},
      {{{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}, {"TRADEWELL_MAIL_SERVERS", "sink"}},
       "sink",
       "orders@example.com",
       std::nullopt},
  };
  run_mail_cases(cases);
}

}  // namespace
