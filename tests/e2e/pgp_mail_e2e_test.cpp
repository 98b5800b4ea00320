// The merchant's view of an encrypted order mail: shop sends a MAIL request
// of type "pgp" through Postfix's smtp-sink, and gpg1, holding the secret key
// of a key pair the test made, decrypts the mail text it received.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "tests/support/gpg1.h"
#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/smtp_sink.h"

namespace {

// The user ID on both ring entries; its address is where the MAIL request ends up, as the access
// log line below shows.
const char kUser[] = "Shop Orders <orders@example.com>";

// Takes the left list by value so it can be extended and returned without touching the caller's
// vector.
std::vector<std::string> operator+(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST(PgpMailE2e, MerchantDecryptsTheOrderMail) {
  // Each key size runs the whole case with a fresh scratch directory, gpg home and sink.
  for (int bits : {1024, 512}) {
    ScratchDir dir;
    const PgpTestKey key = make_pgp_test_key(bits);
    write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(key, kUser));
    write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, kUser));
    // A fixed 408-byte seed; the run must rewrite randseed.bin with different bytes of the same
    // size.
    const std::string seed(408, '\x5a');
    write_db_file(dir, "randseed.bin", seed);
    const std::string home = dir.file("gnupg");
    // gpg1 gets its own home and imports both rings: the public ring shop reads from db/ and the
    // secret ring kept outside db/, which only gpg uses.
    ProcessResult imported = run_gpg1(home, {"--import", dir.file("db/pubring.pgp"), dir.file("secring.pgp")});
    ASSERT_EQ(imported.status, 0) << imported.err;

    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    std::vector<std::string> lines = pgp_mail_lines(sink.server(), "orders");
    // Variable pairs, a blank line, then the template; the decrypted text below shows [name]
    // filled in, the [*item]/[*qty] line repeated once per item, and its trailing blanks dropped.
    lines.insert(lines.end(), {"name", "Bob", "item0", "Tea", "qty0", "2", "item1", "Milk", "qty1", "10", "",
                               "Dear [name],", ".", "- [*item] x [*qty]   ", "", "Thank you."});
    MailRun run = run_mail(dir, lines);
    EXPECT_EQ(run.status, 0) << bits;
    EXPECT_EQ(run.answer, "Ok\n") << bits;
    EXPECT_EQ(run.access_log, std::vector<std::string>{"unknown MAIL Mail sent to orders@example.com"});
    EXPECT_TRUE(run.error_log.empty());
    // Only these three files may remain in db/, so no work file is left behind.
    EXPECT_EQ(run.db_files, (std::vector<std::string>{"access_log", "pubring.pgp", "randseed.bin"})) << bits;
    const std::string new_seed = read_file(dir.file("db/randseed.bin"));
    EXPECT_EQ(new_seed.size(), 408u);
    EXPECT_NE(new_seed, seed);

    std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u) << bits;
    ReceivedMail mail = received_mail(mails[0]);
    EXPECT_EQ(mail.headers,
              "Content-type: text/plain; charset=koi8-r\nFrom: shop@example.com\nTo: orders@example.com\n"
              "Subject: Order 7\n");
    ASSERT_TRUE(mail.text.starts_with("-----BEGIN PGP MESSAGE-----\nVersion: 2.6.2i\n\n")) << mail.text;
    EXPECT_TRUE(mail.text.ends_with("\n-----END PGP MESSAGE-----\n\n")) << mail.text;

    ProcessResult decrypted = run_gpg1(home, {"--decrypt"}, mail.text);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    // The plain text comes back with CR LF line ends and an extra blank line at the end.
    EXPECT_EQ(decrypted.out, "Dear Bob,\r\n.\r\n- Tea x 2\r\n- Milk x 10\r\n\r\nThank you.\r\n\r\n") << bits;

    ProcessResult packets = run_gpg1(home, {"--list-packets"}, mail.text);
    // The packet listing pins the message shape: a version 3 public-key packet for the test key,
    // encrypted data, a compressed packet, and a binary literal named stdin with time 0.
    EXPECT_NE(packets.out.find(":pubkey enc packet: version 3, algo 1, keyid " + pgp_key_id_hex(key)),
              std::string::npos)
        << packets.out;
    EXPECT_NE(packets.out.find(":encrypted data packet:"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find(":compressed packet: algo=1"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find(":literal data packet:\n\tmode b (62), created 0, name=\"stdin\""), std::string::npos)
        << packets.out;
  }
}

// Runs that encrypt at the same time in one database directory take work
// files of their own and never the same session key; every mail decrypts.
TEST(PgpMailE2e, ConcurrentRunsInOneDirectory) {
  constexpr int kRuns = 6;
  ScratchDir dir;
  const PgpTestKey key = make_pgp_test_key(512);
  write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(key, kUser));
  write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, kUser));
  write_db_file(dir, "randseed.bin", std::string(408, '\x5a'));
  const std::string home = dir.file("gnupg");
  ASSERT_EQ(run_gpg1(home, {"--import", dir.file("db/pubring.pgp"), dir.file("secring.pgp")}).status, 0);
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  // Each thread writes only its own slot of runs, and every thread is joined before any slot is
  // read.
  std::vector<MailRun> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i)
    threads.emplace_back([&, i] {
      // The run index in each mail text makes every plaintext distinct, so six distinct
      // decryptions show no mail replaced another.
      runs[i] = run_mail(
          dir, pgp_mail_lines(sink.server(), "orders") + std::vector<std::string>{"", "Order " + std::to_string(i)});
    });
  for (std::thread& thread : threads) thread.join();
  for (const MailRun& run : runs) EXPECT_EQ(run.answer, "Ok\n");
  std::set<std::string> left;
  // Listing db/ directly catches any work file that a run left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("db"))) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"access_log", "pubring.pgp", "randseed.bin"}));

  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), static_cast<std::size_t>(kRuns));
  std::set<std::string> texts, session_keys;
  for (const std::string& mail : mails) {
    // --show-session-key makes gpg print the key on stderr; the text from "session key: " to the
    // end of that line is collected.
    ProcessResult decrypted = run_gpg1(home, {"--show-session-key", "--decrypt"}, received_mail(mail).text);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    texts.insert(decrypted.out);
    std::size_t at = decrypted.err.find("session key: ");
    ASSERT_NE(at, std::string::npos) << decrypted.err;
    session_keys.insert(decrypted.err.substr(at, decrypted.err.find('\n', at) - at));
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kRuns));
  // Six distinct session keys: no two runs shared one.
  EXPECT_EQ(session_keys.size(), static_cast<std::size_t>(kRuns));
  // randseed.bin keeps its 408-byte size after the concurrent updates.
  EXPECT_EQ(read_file(dir.file("db/randseed.bin")).size(), 408u);
}

}  // namespace
