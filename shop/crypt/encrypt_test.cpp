/*
 * Tests encrypt_for_user against key rings built from test keys. In a child process the notes
 * appear on standard output and the end on the exit status; in-process, the returned end and notes
 * are checked directly. Cases cover a missing, damaged or non-matching ring, the revoked and size
 * refusals, each validity warning and a missing seed file. Each case also checks what reaches the
 * cipher file and that the seed file keeps its 408 bytes.
 */
#include "shop/crypt/encrypt.h"

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace shop {

namespace {

// The default trust of 3 gives complete validity, so there is no warning unless a case passes
// another value.
std::string ring_entry(const PgpTestKey& key, const std::string& user_id, std::uint8_t user_id_trust = 3,
                       bool revoked = false) {
  PgpRingOptions options;
  options.user_id_trust = user_id_trust;
  options.revoked = revoked;
  return pgp_public_ring_entry(key, user_id, options);
}

// Runs encrypt_for_user in a child as a run would, its notes written where
// the run's answer goes: exit status 0 when it encrypted or the seed file
// made the run give up, 3 when it refused.
ProcessResult encrypt_in_child(const ScratchDir& dir, const std::string& user_id) {
  // Each run is a fresh process, so the one-time digest stirring in encrypt_for_user happens in
  // every case.
  return run_in_child(
      [&] {
        std::FILE* plain = std::tmpfile();
        std::fputs("literal", plain);
        std::FILE* cipher = std::fopen(dir.file("cipher").c_str(), "wb");
        RandomPool pool;
        Encryption done =
            encrypt_for_user(plain, cipher, dir.file("pubring.pgp"), dir.file("randseed.bin"), user_id, pool);
        std::fputs(done.notes.c_str(), stdout);
        std::fflush(stdout);
        // kSeedUnreadable maps to 0 together with kEncrypted, so only kFailed gives 3.
        std::exit(done.end == EncryptionEnd::kFailed ? 3 : 0);
      },
      dir.path());
}

TEST(Encrypt, KeyLookupAndRefusals) {
  const std::string cannot_find =
      "Cannot find the public key matching userid 'orders'. This user will not be able to decrypt this message.\n";
  // 512 bits lies inside the accepted range of 256 to 1024 bits, while the 255- and 1025-bit keys
  // below fall just outside it.
  const PgpTestKey good = fake_pgp_test_key(512);
  // "orders" is matched against each user ID ignoring case, so "Shop Orders" matches and "Sales"
  // does not. Trust bytes 0, 0x81 and 2 give unknown, untrusted with the approval bit, and
  // marginal validity.
  struct Case {
    const char* name;
    std::optional<std::string> ring;
    int status;
    std::string out;  // with "%s" for the key ring's path
  } cases[] = {
      {"missing ring", std::nullopt, 3, "Keyring file '%s' does not exist. " + cannot_find},
      {"no such user", ring_entry(good, "Sales"), 3,
       "Key matching userid 'orders' not found in file '%s'.\n" + cannot_find},
      {"damaged ring", std::string("\x99\x01\x00", 3), 3, "Could not read key from file '%s'.\n" + cannot_find},
      {"revoked key", ring_entry(make_pgp_test_key(512), "Orders", 3, true), 3,
       "WARNING:  This key has been revoked by its owner,\npossibly because the secret key was compromised.\n"
       "You cannot use this revoked key.\nOk, skipping userid orders\n"},
      {"key of 255 bits", ring_entry(fake_pgp_test_key(255), "Orders"), 3,
       "Error: RSA key length must be at least 256 bits.\nSkipping userid orders\n"},
      {"key of 1025 bits", ring_entry(fake_pgp_test_key(1025), "Orders"), 3,
       "\a\nError: key is too large.  RSA keys may be no longer than 1024 bits,\n"
       "due to limitations imposed by software provided by RSADSI.\nSkipping userid orders\n"},
      {"complete validity", ring_entry(good, "Shop Orders", 3), 0, ""},
      {"unknown validity", ring_entry(good, "Shop Orders", 0), 0,
       "WARNING:  Because this public key is not certified with a trusted\nsignature, it is not known with high "
       "confidence that this public key\nactually belongs to: \"Shop Orders\".\n"},
      {"not trusted, approved before", ring_entry(good, "Shop Orders", 0x81), 0,
       "WARNING:  This public key is not trusted to actually belong to:\n\"Shop Orders\".\n"
       "But you previously approved using this public key anyway.\n"},
      {"marginal validity", ring_entry(good, "Shop Orders", 2), 0,
       "WARNING:  Because this public key is not certified with enough trusted\nsignatures, it is not known with "
       "high confidence that this public key\nactually belongs to: \"Shop Orders\".\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // Every case gets a seed file, so only the key lookup and the key checks decide the outcome.
    write_file(dir.file("randseed.bin"), std::string(408, 'r'));
    if (c.ring) write_file(dir.file("pubring.pgp"), *c.ring);
    ProcessResult result = encrypt_in_child(dir, "orders");
    std::string expected = c.out;
    // Only the first "%s" is replaced, which is enough because each expected text names the ring
    // at most once.
    if (std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, dir.file("pubring.pgp"));
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
    EXPECT_EQ(result.out, crlf(expected)) << c.name;
    std::string cipher = read_file(dir.file("cipher"));
    if (c.status == 0) {
      // The session key packet: version 3, the key ID, RSA, then the encrypted
      // key as an integer of at most 512 bits, whose size sets the length.
      ASSERT_GE(cipher.size(), 14u) << c.name;
      // Compares byte 0 and bytes 2 to 11, skipping the length byte at 1, which depends on the
      // random encrypted key.
      EXPECT_EQ(cipher.substr(0, 1) + cipher.substr(2, 10), "\x84\x03" + pgp_key_id(good) + "\x01") << c.name;
      int bits = static_cast<unsigned char>(cipher[12]) << 8 | static_cast<unsigned char>(cipher[13]);
      EXPECT_LE(bits, 512) << c.name;
      // The length counts the version, the 8-byte key ID, the algorithm and the 2-byte bit count
      // (12) plus the integer's bytes, e.g. 512 bits give 12 + 64 = 76.
      EXPECT_EQ(static_cast<unsigned char>(cipher[1]), 12 + (bits + 7) / 8) << c.name;
    } else {
      // Every refusal must leave the cipher file empty.
      EXPECT_EQ(cipher, "") << c.name;
    }
    // The run must leave the seed file at its original 408 bytes.
    EXPECT_EQ(read_file(dir.file("randseed.bin")).size(), 408u) << c.name;
  }
}

TEST(Encrypt, MissingSeedFileEndsTheRun) {
  ScratchDir dir;
  write_file(dir.file("pubring.pgp"), ring_entry(fake_pgp_test_key(512), "Orders"));
  ProcessResult result = encrypt_in_child(dir, "orders");
  // Status 0 because kSeedUnreadable is not kFailed: the run gives up rather than reporting a
  // refusal.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, crlf("Could not read file (" + dir.file("randseed.bin") + ") required for PGP...\n"));
  EXPECT_EQ(read_file(dir.file("cipher")), "");
  // The seed file was never written here, and the failed call does not create one.
  EXPECT_FALSE(file_exists(dir.file("randseed.bin")));
}

// In the process itself: how it ended and the notes are the caller's to
// answer with; a warning goes with a message written, a seed file that cannot
// be read stops it before the key ring is looked at.
TEST(Encrypt, EndAndNotesComeBackToTheCaller) {
  // Trust 0 in the ring below gives unknown validity, so this warning comes back together with a
  // written message.
  const std::string unknown_validity =
      "WARNING:  Because this public key is not certified with a trusted\nsignature, it is not known with high "
      "confidence that this public key\nactually belongs to: \"Shop Orders\".\n";
  struct Case {
    const char* name;
    bool ring;
    bool seed;
    EncryptionEnd end;
    std::string notes;  // with "%s" for the directory
  } cases[] = {
      {"warned, encrypted", true, true, EncryptionEnd::kEncrypted, unknown_validity},
      {"no key ring", false, true, EncryptionEnd::kFailed,
       "Keyring file '%s/pubring.pgp' does not exist. Cannot find the public key matching userid 'orders'. This "
       "user will not be able to decrypt this message.\n"},
      {"no seed file", false, false, EncryptionEnd::kSeedUnreadable,
       "Could not read file (%s/randseed.bin) required for PGP...\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.seed) write_file(dir.file("randseed.bin"), std::string(408, 'r'));
    if (c.ring) write_file(dir.file("pubring.pgp"), ring_entry(fake_pgp_test_key(512), "Shop Orders", 0));
    std::FILE* plain = std::tmpfile();
    std::fputs("literal", plain);
    std::FILE* cipher = std::tmpfile();
    // All cases share this process, so at most the first call stirs the plain text's digest; later
    // pools get only the seed file.
    RandomPool pool;
    Encryption done =
        encrypt_for_user(plain, cipher, dir.file("pubring.pgp"), dir.file("randseed.bin"), "orders", pool);
    std::string expected = c.notes;
    // Here "%s" stands for the directory, because the expected texts carry the file names
    // themselves.
    if (std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, dir.path());
    EXPECT_EQ(done.end, c.end) << c.name;
    EXPECT_EQ(done.notes, expected) << c.name;
    // The cipher file must hold bytes exactly when the end is kEncrypted.
    EXPECT_EQ(std::ftell(cipher) > 0, c.end == EncryptionEnd::kEncrypted) << c.name;
    std::fclose(plain);
    std::fclose(cipher);
  }
}

}  // namespace

}  // namespace shop
