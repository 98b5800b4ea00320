// MAIL requests of the type "pgp" through Postfix's smtp-sink: which key the
// user ID selects, the warnings that go with a key, the refusals and failures
// that end the run before the mail is complete (the server then drops it),
// the seed file, the bound on the rendered text, and the split of a long
// armour into parts. gpg1 lists the packets of what arrives, or decrypts it.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/gpg1.h"
#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/smtp_sink.h"

namespace {

const std::string kRing = "db\\pubring.pgp";
const std::string kSeed = "db\\randseed.bin";
const std::vector<std::string> kSent = {"unknown MAIL Mail sent to orders@example.com"};

std::vector<std::string> operator+(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The key ID of the session key packet in an armoured message, as gpg1 lists it.
std::string recipient_key_id(const ScratchDir& dir, const std::string& armour) {
  ProcessResult packets = run_gpg1(dir.file("gnupg"), {"--list-packets"}, armour);
  const std::string mark = ":pubkey enc packet: version 3, algo 1, keyid ";
  std::size_t at = packets.out.find(mark);
  return at == std::string::npos ? "(none) " + packets.out : packets.out.substr(at + mark.size(), 16);
}

// Two keys: "Sales" first, then "Shop Orders".
struct TwoKeys {
  PgpTestKey sales = make_pgp_test_key(512);
  PgpTestKey orders = make_pgp_test_key(512);
};

TEST(PgpMail, UserIdSelectsTheKeyAndTrustIsWarnedAbout) {
  const TwoKeys keys;
  const std::string unknown_validity =
      "WARNING:  Because this public key is not certified with a trusted\nsignature, it is not known with high "
      "confidence that this public key\nactually belongs to: \"Shop Orders <orders@example.com>\".\n";
  const std::string approved_untrusted =
      "WARNING:  This public key is not trusted to actually belong to:\n\"Shop Orders <orders@example.com>\".\n"
      "But you previously approved using this public key anyway.\n";
  const PgpTestKey short_key = fake_pgp_test_key(256);
  const PgpTestKey long_key = fake_pgp_test_key(1024);
  struct Case {
    const char* name;
    std::string user_id;
    const PgpTestKey* expected;
    std::uint8_t orders_trust = 3;
    std::string warnings = "";
    const PgpTestKey* orders_key = nullptr;  // instead of keys.orders
  } cases[] = {
      {"substring", "orders", &keys.orders},
      {"other case", "SHOP ORDERS", &keys.orders},
      {"first of two that match", "EXAMPLE.COM", &keys.sales},
      {"end of the key ID", "0x" + pgp_key_id_hex(keys.orders).substr(8), &keys.orders},
      {"whole key ID in lower case", "0x" + lower(pgp_key_id_hex(keys.sales)), &keys.sales},
      {"validity unknown", "orders", &keys.orders, 0, unknown_validity},
      {"untrusted, approved anyway", "orders", &keys.orders, 0x81, approved_untrusted},
      {"key of 256 bits", "orders", &short_key, 3, "", &short_key},
      {"key of 1024 bits", "orders", &long_key, 3, "", &long_key},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const PgpTestKey& orders = c.orders_key ? *c.orders_key : keys.orders;
    write_db_file(
        dir, "pubring.pgp",
        pgp_public_ring_entry(keys.sales, "Sales <sales@example.com>") +
            pgp_public_ring_entry(orders, "Shop Orders <orders@example.com>", {.user_id_trust = c.orders_trust}));
    write_db_file(dir, "randseed.bin", std::string(408, 's'));
    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), c.user_id) + std::vector<std::string>{"", "Order"});
    EXPECT_EQ(run.answer, c.warnings + "Ok\n") << c.name;
    EXPECT_EQ(run.access_log, kSent) << c.name;
    std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u) << c.name;
    EXPECT_EQ(recipient_key_id(dir, received_mail(mails[0]).text), pgp_key_id_hex(*c.expected)) << c.name;
  }
}

TEST(PgpMail, EmptyUserIdSendsAnEmptyText) {
  ScratchDir dir;  // neither key ring nor seed file is needed
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), "", "text/plain") +
                                  std::vector<std::string>{"name", "Bob", "", "Dear [name]"});
  EXPECT_EQ(run.answer, "Ok\n");
  EXPECT_EQ(run.access_log, kSent);
  EXPECT_EQ(run.db_files, std::vector<std::string>{"access_log"});
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  ReceivedMail mail = received_mail(mails[0]);
  EXPECT_EQ(mail.headers,
            "Content-type: text/plain\nFrom: shop@example.com\nTo: orders@example.com\nSubject: Order 7\n");
  EXPECT_EQ(mail.text, "");
}

// Each of these ends the run in the middle of the mail text: no answer line,
// no log line, no mail delivered, no work file left.
TEST(PgpMail, RefusalsEndTheRunWithoutAMail) {
  const PgpTestKey key = make_pgp_test_key(512);
  const std::string cannot_find =
      "Cannot find the public key matching userid 'orders'. This user will not be able to decrypt this message.\n";
  const std::string ring = pgp_public_ring_entry(key, "Shop Orders");
  struct Case {
    const char* name;
    std::optional<std::string> ring;
    std::optional<std::string> seed;
    std::string answer;
  } cases[] = {
      {"no key ring", std::nullopt, std::string(408, 's'),
       "Keyring file '" + kRing + "' does not exist. " + cannot_find},
      {"no matching key", pgp_public_ring_entry(key, "Sales"), std::string(408, 's'),
       "Key matching userid 'orders' not found in file '" + kRing + "'.\n" + cannot_find},
      {"key of 255 bits", pgp_public_ring_entry(fake_pgp_test_key(255), "Shop Orders"), std::string(408, 's'),
       "Error: RSA key length must be at least 256 bits.\nSkipping userid orders\n"},
      {"key of 1025 bits", pgp_public_ring_entry(fake_pgp_test_key(1025), "Shop Orders"), std::string(408, 's'),
       "\a\nError: key is too large.  RSA keys may be no longer than 1024 bits,\n"
       "due to limitations imposed by software provided by RSADSI.\nSkipping userid orders\n"},
      {"revoked key", pgp_public_ring_entry(key, "Shop Orders", {.revoked = true}), std::string(408, 's'),
       "WARNING:  This key has been revoked by its owner,\npossibly because the secret key was compromised.\n"
       "You cannot use this revoked key.\nOk, skipping userid orders\n"},
      {"no seed file", ring, std::nullopt, "Could not read file (" + kSeed + ") required for PGP...\n"},
      {"seed file of 23 bytes", ring, std::string(23, 's'),
       "Could not read file (" + kSeed + ") required for PGP...\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::vector<std::string> files = {"pubring.pgp", "randseed.bin"};
    if (c.ring) write_db_file(dir, "pubring.pgp", *c.ring);
    if (c.seed) write_db_file(dir, "randseed.bin", *c.seed);
    std::erase_if(files, [&](const std::string& name) { return !file_exists(dir.file("db/" + name)); });
    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), "orders") + std::vector<std::string>{"", "Order"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.answer, c.answer) << c.name;
    EXPECT_TRUE(run.access_log.empty()) << c.name;
    EXPECT_EQ(run.db_files, files) << c.name;
    EXPECT_TRUE(sink.mails().empty()) << c.name;
  }
}

// The text is encrypted only once the server has taken DATA: a refused mail
// uses neither the key ring nor the seed file.
TEST(PgpMail, RefusedMailLeavesTheSeedFileAlone) {
  ScratchDir dir;
  const std::string seed(408, 's');
  write_db_file(dir, "randseed.bin", seed);
  SmtpSink sink({"-f", "RCPT"});
  ASSERT_TRUE(sink.ok());
  MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), "orders") + std::vector<std::string>{"", "Order"});
  EXPECT_EQ(run.answer, "RCPT TO send failed. Response: 500 5.3.0 Error: command failed\n");
  EXPECT_EQ(run.error_log, std::vector<std::string>{"unknown MAIL to orders@example.com failed."});
  EXPECT_EQ(read_file(dir.file("db/randseed.bin")), seed);
  EXPECT_EQ(run.db_files, (std::vector<std::string>{"error_log", "randseed.bin"}));
}

TEST(PgpMail, ShortSeedFileIsRewrittenTo408Bytes) {
  ScratchDir dir;
  write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(fake_pgp_test_key(512), "Shop Orders"));
  const std::string seed(24, 's');
  write_db_file(dir, "randseed.bin", seed);
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), "orders") + std::vector<std::string>{"", "Order"});
  EXPECT_EQ(run.answer, "Ok\n");
  const std::string rewritten = read_file(dir.file("db/randseed.bin"));
  EXPECT_EQ(rewritten.size(), 408u);
  EXPECT_NE(rewritten.substr(0, 24), seed);
  EXPECT_EQ(sink.mails().size(), 1u);
}

// The rendered text (each line counted with one line end) is bounded as for
// a plain mail. Within the bound the whole text is encrypted and the
// merchant reads it; past it the rendering stops where the bound is
// reached, leaving the rest of the template unread, and the run ends before
// the mail is complete: no key or seed is used, no log line is written, no
// work file stays.
TEST(PgpMail, TextLimit) {
  const PgpTestKey key = make_pgp_test_key(512);
  const std::string wide_line = "x" + std::string(1022, ' ') + "\r\n";
  struct Case {
    const char* name;
    std::string limit;
    std::vector<std::string> tail;  // template lines after three lines of 1023 characters
    bool sent;
  } cases[] = {
      {"at the limit", "3073", {}, true},
      {"one byte over", "3072", {}, false},
      // Were the line after the limit read, its field would end the run.
      {"over, a broken field further on", "3072", {"over", "[unclosed"}, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(key, "Shop Orders"));
    const std::string seed(408, 's');
    write_db_file(dir, "randseed.bin", seed);
    SmtpSink sink;
    ASSERT_TRUE(sink.ok());
    std::vector<std::string> lines = pgp_mail_lines(sink.server(), "orders");
    for (int i = 0; i < 3; ++i) lines.insert(lines.end(), {"v" + std::to_string(i), "x"});
    lines.insert(lines.end(), {"", "[%1023|*v]"});
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    MailRun run = run_mail(dir, lines, {{"TRADEWELL_MAX_MAIL_BYTES", c.limit}});
    EXPECT_EQ(run.status, 0) << c.name;
    std::vector<std::string> mails = sink.mails();
    if (c.sent) {
      EXPECT_EQ(run.answer, "Ok\n") << c.name;
      EXPECT_EQ(run.access_log, kSent) << c.name;
      ASSERT_EQ(mails.size(), 1u) << c.name;
      const std::string home = dir.file("gnupg");
      write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, "Shop Orders"));
      ProcessResult imported = run_gpg1(home, {"--import", dir.file("secring.pgp")});
      ASSERT_EQ(imported.status, 0) << imported.err;
      ProcessResult decrypted = run_gpg1(home, {"--decrypt"}, received_mail(mails[0]).text);
      ASSERT_EQ(decrypted.status, 0) << decrypted.err;
      EXPECT_EQ(decrypted.out, wide_line + wide_line + wide_line + "\r\n") << c.name;
    } else {
      EXPECT_EQ(run.answer, "Mail text is longer than " + c.limit + " bytes\n") << c.name;
      EXPECT_TRUE(run.access_log.empty()) << c.name;
      EXPECT_TRUE(run.error_log.empty()) << c.name;
      EXPECT_EQ(run.db_files, (std::vector<std::string>{"pubring.pgp", "randseed.bin"})) << c.name;
      EXPECT_EQ(read_file(dir.file("db/randseed.bin")), seed) << c.name;
      EXPECT_TRUE(mails.empty()) << c.name;
    }
  }
}

// A mail text of incompressible bytes, so that the message grows byte for byte
// with the text: lines of 60 bytes from 0x80 to 0xff, then a shorter last one.
std::vector<std::string> incompressible_template(std::size_t bytes, unsigned seed) {
  std::vector<std::string> lines;
  unsigned state = seed;
  std::string line;
  for (std::size_t i = 0; i < bytes; ++i) {
    state = state * 1103515245 + 12345;
    line += static_cast<char>(0x80 | (state >> 16 & 0x7f));
    if (line.size() == 60) lines.push_back(std::exchange(line, ""));
  }
  lines.push_back(line);
  return lines;
}

TEST(PgpMail, LongArmourIsSplitIntoParts) {
  const PgpTestKey key = make_pgp_test_key(512);
  struct Case {
    std::size_t message_bytes;
    std::vector<std::string> part_lines;  // BEGIN and END lines in order
  } cases[] = {
      {34560, {"-----BEGIN PGP MESSAGE-----", "-----END PGP MESSAGE-----"}},
      {34561,
       {"-----BEGIN PGP MESSAGE, PART 01/02-----", "-----END PGP MESSAGE, PART 01/02-----",
        "-----BEGIN PGP MESSAGE, PART 02/02-----", "-----END PGP MESSAGE, PART 02/02-----"}},
  };
  for (const Case& c : cases) {
    // The session key's length varies by a byte now and then: aim at the
    // wanted size from what the last message measured.
    std::size_t text_bytes = c.message_bytes - 200;
    std::string armour;
    std::string message;
    for (int attempt = 0; attempt < 6 && message.size() != c.message_bytes; ++attempt) {
      ScratchDir dir;
      write_db_file(dir, "pubring.pgp", pgp_public_ring_entry(key, "Shop Orders"));
      write_db_file(dir, "randseed.bin", std::string(408, 's'));
      SmtpSink sink;
      ASSERT_TRUE(sink.ok());
      MailRun run = run_mail(dir, pgp_mail_lines(sink.server(), "orders") + std::vector<std::string>{""} +
                                      incompressible_template(text_bytes, 7));
      ASSERT_EQ(run.answer, "Ok\n");
      std::vector<std::string> mails = sink.mails();
      ASSERT_EQ(mails.size(), 1u);
      armour = received_mail(mails[0]).text;
      message = dearmoured_bytes(armour);
      text_bytes += c.message_bytes - message.size();
    }
    ASSERT_EQ(message.size(), c.message_bytes) << armour.substr(0, 200);
    std::vector<std::string> part_lines;
    std::size_t version_lines = 0;
    for (std::size_t at = 0, end; (end = armour.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = armour.substr(at, end - at);
      if (line.starts_with("-----")) part_lines.push_back(line);
      if (line.starts_with("Version: ")) ++version_lines;
    }
    EXPECT_EQ(part_lines, c.part_lines) << c.message_bytes;
    EXPECT_EQ(version_lines, 1u) << c.message_bytes;
  }
}

}  // namespace
