// The real proof of the engine: messages it makes for a key of the tests' own
// are taken apart and decrypted by gpg1, an independent RFC 1991 reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os/file.h"
#include "shop/mail/mail_encryption.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

const char kGpg[] = "/usr/bin/gpg1";

// Runs gpg1 without prompts against the test's own home directory, allowing weak digests, with the
// extra arguments appended after these fixed flags.
ProcessResult gpg(const std::string& home, std::vector<std::string> args) {
  ProcessSpec command;
  command.argv = {kGpg, "--homedir", home, "--batch", "--no-tty", "--quiet", "--allow-weak-digest-algos"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env = inherited_environment();
  return run_process(command);
}

class CollectingSink final : public LineSink {
 public:
  // Each line gets its "\n" back so the collected text can be written as a file that gpg reads.
  void put_line(std::string_view line) override { text += std::string(line) + "\n"; }
  std::string text;
};

// Renders `template_text` and encrypts it as the MAIL command does; returns
// the mail text lines that would be sent, each ended by "\n".
std::string encrypt_template(const ScratchDir& dir, const std::string& template_text, const VarList& variables,
                             const std::string& user_id) {
  // The template goes through a temporary file rewound to its start, because encrypt_mail reads
  // the rest of its source from the current position.
  std::FILE* source = std::tmpfile();
  std::fputs(template_text.c_str(), source);
  std::rewind(source);
  CollectingSink sink;
  // The trailing "/" keeps the rule that the database directory ends in a separator.
  encrypt_mail(dir.path() + "/", sink, user_id, source, variables);
  std::fclose(source);
  return sink.text;
}

TEST(GpgInterop, Gpg1DecryptsWhatWeEncrypt) {
  VarList variables;
  var_add(variables, "order", "1001");
  var_add(variables, "item", "Widget");
  // Each case pairs a key size with the text gpg must give back. Line ends become CRLF, including
  // after a last line that had none. The second case makes a long text under a smaller key.
  struct Case {
    std::size_t bits;
    std::string template_text;
    std::string rendered;
  } cases[] = {
      {1024, "Order [order]\n[item], 2 pieces\nTotal 39.80", "Order 1001\r\nWidget, 2 pieces\r\nTotal 39.80\r\n"},
      {512, std::string(20000, 'x') + "\nend", std::string(20000, 'x') + "\r\nend\r\n"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh directory and key, so nothing carries over between cases.
    ScratchDir dir;
    const PgpTestKey key = make_pgp_test_key(static_cast<int>(c.bits));
    const std::string user = "Shop Orders <orders@example.com>";
    write_file(dir.file("pubring.pgp"), pgp_public_ring_entry(key, user));
    write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, user));
    // The seed file has a fixed length, and the end of the test checks that the length is
    // unchanged.
    write_file(dir.file("randseed.bin"), std::string(408, '\x5a'));
    std::string home = dir.file("gnupg");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ProcessResult imported = gpg(home, {"--import", dir.file("pubring.pgp"), dir.file("secring.pgp")});
    ASSERT_EQ(imported.status, 0) << imported.err;

    // "orders" is the user ID the engine looks up; the ring entries' full user ID contains it.
    std::string armour = encrypt_template(dir, c.template_text, variables, "orders");
    ASSERT_FALSE(armour.empty()) << c.bits;
    write_file(dir.file("mail.asc"), armour);

    ProcessResult decrypted = gpg(home, {"--decrypt", dir.file("mail.asc")});
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, c.rendered) << c.bits;

    // Listing the packets checks the message's structure: a version 3 public-key packet for this
    // key's ID, encrypted data, a compressed packet and the literal data header shown below.
    ProcessResult packets = gpg(home, {"--list-packets", dir.file("mail.asc")});
    std::string key_id = pgp_key_id_hex(key);
    EXPECT_NE(packets.out.find(":pubkey enc packet: version 3, algo 1, keyid " + key_id), std::string::npos)
        << packets.out;
    EXPECT_NE(packets.out.find(":encrypted data packet:"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find(":compressed packet: algo=1"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find("mode b (62), created 0, name=\"stdin\""), std::string::npos) << packets.out;
    EXPECT_EQ(read_file(dir.file("randseed.bin")).size(), 408u);
    // No work file is left in the directory after encrypting.
    EXPECT_FALSE(file_exists(dir.file("pgptemp.$00")));
  }
}

}  // namespace

}  // namespace shop
