// Work files of "pgp" MAIL requests between runs: a run that the web server
// ends with a signal while it sends leaves no work file behind, and a run
// reclaims the work files that killed runs left, never a live run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_smtp_server.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

std::string work_file_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "pgptemp.$%02d", number);
  return name;
}

std::vector<std::string> work_files(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("db")))
    if (entry.path().filename().string().starts_with("pgptemp.")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_key_and_seed(const ScratchDir& dir, const PgpTestKey& key) {
  write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(key, "Shop Orders <orders@example.com>"));
  write_db_file(dir, "randseed.bin", std::string(408, 's'));
}

// Lines of random letters: text that deflate cannot shrink much, so that its
// armour is larger than what the connection can hold unread.
std::vector<std::string> incompressible_lines(std::size_t bytes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter(0, 51);
  std::vector<std::string> lines;
  for (std::size_t done = 0; done < bytes; done += 64) {
    std::string line(64, ' ');
    for (char& c : line) {
      int n = letter(random);
      c = static_cast<char>(n < 26 ? 'a' + n : 'A' + n - 26);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool holds_armour(const std::string& path) { return read_file(path).starts_with("-----BEGIN PGP MESSAGE"); }

TEST(PgpWorkFiles, SignalThatEndsTheRunWhileItSendsLeavesNoWorkFile) {
  const PgpTestKey key = make_pgp_test_key(512);
  const std::vector<std::string> text = incompressible_lines(3 << 20);
  for (int signal_number : {SIGTERM, SIGHUP}) {
    ScratchDir dir;
    write_key_and_seed(dir, key);
    ScriptedSmtpServer server({.stall_in_text = true});
    std::vector<std::string> body = {"x", "y", "db", "MAIL"};
    for (const std::string& line : pgp_mail_lines(server.server(), "orders")) body.push_back(line);
    body.push_back("");
    body.insert(body.end(), text.begin(), text.end());

    // The web server's part: once the armour is being sent, end the run.
    const std::string pid_file = dir.file("pid");
    std::atomic<bool> run_over{false};
    std::atomic<bool> killed_while_sending{false};
    std::thread web_server([&] {
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!run_over && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string pid = read_file(pid_file);
        if (pid.empty() || !std::filesystem::exists(dir.file("db"))) continue;
        for (const std::string& name : work_files(dir)) {
          if (!holds_armour(dir.file("db/" + name)) || run_over) continue;
          killed_while_sending = true;
          kill(std::stoi(pid), signal_number);
          return;
        }
      }
    });
    ProcessResult run = run_shop_request({
        .body = request_body(body),
        .cwd = dir.path(),
        .env = {{"TRADEWELL_MAX_REQUEST_BYTES", "67108864"}, {"TRADEWELL_MAX_MAIL_BYTES", "67108864"}},
        .wrapper = {"/bin/sh", "-c", "echo $$ > \"$0\" && exec \"$@\"", pid_file},
    });
    run_over = true;
    web_server.join();

    EXPECT_TRUE(killed_while_sending) << strsignal(signal_number) << ": " << run.out.substr(0, 2000);
    EXPECT_EQ(run.status, 128 + signal_number) << strsignal(signal_number);
    EXPECT_EQ(work_files(dir), std::vector<std::string>{}) << strsignal(signal_number);
  }
}

// Every name is taken: the first by a live run, which holds its claim, the
// others by files that killed runs left. The mail goes out through reclaimed
// names; the live run's file and the left-overs not needed stay as they are.
TEST(PgpWorkFiles, LeftOverWorkFilesAreReclaimedButNotALiveRunsFile) {
  const PgpTestKey key = make_pgp_test_key(512);
  ScratchDir dir;
  write_key_and_seed(dir, key);
  for (int number = 0; number < 100; ++number) {
    const std::string path = dir.file("db/" + work_file_name(number));
    write_file(path, "order text of run " + std::to_string(number));
    chmod(path.c_str(), 0600);
  }
  int live_claim = open(dir.file("db/" + work_file_name(0)).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(live_claim, LOCK_EX), 0);

  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  std::vector<std::string> lines = pgp_mail_lines(sink.server(), "orders");
  lines.insert(lines.end(), {"", "Order"});
  MailRun run = run_mail(dir, lines);
  close(live_claim);

  EXPECT_EQ(run.answer, "Ok\n");
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(received_mail(mails[0]).text.starts_with("-----BEGIN PGP MESSAGE-----\n")) << mails[0];
  // Four work files, at most two at a time: the rendered text and the
  // literal packet take $01 and $02; the cipher text and the armour take $01
  // again.
  std::vector<std::string> left = work_files(dir);
  std::vector<std::string> expected = {work_file_name(0)};
  for (int number = 3; number < 100; ++number) expected.push_back(work_file_name(number));
  EXPECT_EQ(left, expected);
  for (int number : {0, 3, 99})
    EXPECT_EQ(read_file(dir.file("db/" + work_file_name(number))), "order text of run " + std::to_string(number));
}

}  // namespace
