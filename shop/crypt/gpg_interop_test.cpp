// The real proof of the engine: messages it makes for a key of the tests' own
// are taken apart and decrypted by gpg1, an independent RFC 1991 reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shop/crypt/armour.h"
#include "shop/crypt/encrypt.h"
#include "shop/crypt/key_ring.h"
#include "shop/crypt/literal_file.h"
#include "shop/crypt/test_bytes.h"
#include "shop/crypt/test_keys.h"
#include "shop/crypt/work_file.h"
#include "shop/port/file.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace pgp {
namespace {

// Fixed path of the gpg1 binary that every call runs.
const char kGpg[] = "/usr/bin/gpg1";

ProcessResult gpg(const std::string& home, std::vector<std::string> args) {
  ProcessSpec spec;
  // Each call uses the given home directory and runs without prompts or a terminal; the caller's
  // arguments follow these options.
  spec.argv = {kGpg, "--homedir", home, "--batch", "--no-tty", "--quiet"};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.env = inherited_environment();
  return run_process(spec);
}

// Encrypts `text` as the shop does: a text file, its literal packet, the
// encrypted message, the armour. Returns the armour, or "" on failure.
std::string encrypt_text(const ScratchDir& dir, const std::string& text, const std::string& user_id) {
  // Ends in "/" so create_work_file gets a directory prefix.
  std::string work_dir = dir.path() + "/";
  WorkFile plain = create_work_file(work_dir, true);
  std::fputs(text.c_str(), plain.file);
  std::fclose(plain.file);
  WorkFile literal = create_work_file(work_dir, false);
  bool ok = write_literal_file(plain.name, literal.file);
  // The plain work file is removed as soon as its literal packet has been written.
  remove_work_file(plain.name);
  WorkFile cipher = create_work_file(work_dir, false);
  RandomPool pool;
  // The clock is stirred into the pool before encrypt_for_user adds the text digest and the seed
  // file.
  pool_stir_clock(pool);
  ok = ok && encrypt_for_user(literal.file, cipher.file, dir.file("pubring.pgp"), dir.file("randseed.bin"), user_id, pool);
  std::fclose(literal.file);
  remove_work_file(literal.name);
  std::fclose(cipher.file);
  std::string message = read_file(cipher.name);
  remove_work_file(cipher.name);
  // Any failed step gives an empty string, so the caller's single emptiness check covers them all.
  return ok ? armour_message(message).text : "";
}

TEST(GpgInterop, Gpg1DecryptsWhatWeEncrypt) {
  struct Case {
    std::size_t bits;
    std::string text;
  } cases[] = {
      {1024, "Order 1001\nWidget, 2 pieces, 19.90\nTotal 39.80\n"},
      {512, std::string(20000, 'x') + "\nend\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // Both arguments get the same size, giving keys of 1024 and 512 bits.
    TestKeyPair key = make_test_key_pair(c.bits, c.bits);
    write_file(dir.file("pubring.pgp"), test_public_ring_entry(key, "Shop Orders <orders@example.com>"));
    write_file(dir.file("secring.pgp"), test_secret_ring_entry(key, "Shop Orders <orders@example.com>"));
    write_file(dir.file("randseed.bin"), std::string(408, '\x5a'));
    std::string home = dir.file("gnupg");
    // gpg1 needs its home directory to exist before the import, and it expects mode 0700.
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // --allow-non-selfsigned-uid lets gpg1 import user IDs that carry no self-signature.
    ProcessResult imported = gpg(home, {"--allow-non-selfsigned-uid", "--import", dir.file("pubring.pgp"),
                                        dir.file("secring.pgp")});
    ASSERT_EQ(imported.status, 0) << imported.err;

    // "orders" finds the key through its user ID "Shop Orders <...>", since the match ignores
    // case.
    std::string armour = encrypt_text(dir, c.text, "orders");
    ASSERT_FALSE(armour.empty()) << c.bits;
    write_file(dir.file("mail.asc"), armour);

    ProcessResult decrypted = gpg(home, {"--decrypt", dir.file("mail.asc")});
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, crlf(c.text)) << c.bits;

    ProcessResult packets = gpg(home, {"--list-packets", dir.file("mail.asc")});
    std::string key_id = key_id_hex(test_key_id(key));
    // gpg1's listing must show each layer: the session key packet for the test key's ID, the
    // encrypted data, the compressed packet and the literal packet's fields.
    EXPECT_NE(packets.out.find(":pubkey enc packet: version 3, algo 1, keyid " + key_id), std::string::npos)
        << packets.out;
    EXPECT_NE(packets.out.find(":encrypted data packet:"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find(":compressed packet: algo=1"), std::string::npos) << packets.out;
    EXPECT_NE(packets.out.find("mode b (62), created 0, name=\"stdin\""), std::string::npos) << packets.out;
    // Encrypting must leave the seed file at 408 bytes.
    EXPECT_EQ(read_file(dir.file("randseed.bin")).size(), 408u);
  }
}

}  // namespace
}  // namespace pgp
