/*
 * Checks prepare_encrypted_mail at its edges. An empty user ID touches neither the template nor
 * the directory. An encryption that fails, here for lack of a public key ring, reports the run's
 * notes and leaves no work files.
 */
#include "shop/mail/mail_encryption.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace shop {

namespace {

// Counts directory entries, so a test can show that work files were removed.
std::size_t files_in(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(MailEncryption, EmptyUserIdDoesNothing) {
  ScratchDir dir;
  std::FILE* source = std::tmpfile();
  std::fputs("Order [order]\n", source);
  std::rewind(source);
  EXPECT_FALSE(prepare_encrypted_mail(dir.path() + "/", "", source, VarList{}).armoured.has_value());
  EXPECT_EQ(std::ftell(source), 0);  // the template is left unread
  std::fclose(source);
  EXPECT_EQ(files_in(dir.path()), 0u);
}

// A failure in the middle fails the whole, with its notes as the run answers
// them, and no work file is left behind.
TEST(MailEncryption, FailedEncryptionFailsWithoutWorkFiles) {
  ScratchDir dir;
  write_file(dir.file("randseed.bin"), std::string(408, 'r'));
  // The child reads the template from its standard input, given "Order text\n", and prints the
  // notes so the parent can compare them.
  ProcessResult result = run_in_child(
      [&] {
        EncryptedMailFile prepared = prepare_encrypted_mail(dir.path() + "/", "orders", stdin, VarList{});
        std::fputs(prepared.notes.c_str(), stdout);
        if (!prepared.failed) std::printf("not reached\n");
      },
      dir.path(), "Order text\n");
  EXPECT_EQ(result.status, 0);
  // The expected note spells the ring path with backslashes and ends with CRLF.
  std::string ring = dir.path() + "\\pubring.pgp";
  for (char& c : ring) c = c == '/' ? '\\' : c;
  EXPECT_EQ(result.out, crlf("Keyring file '" + ring +
                             "' does not exist. Cannot find the public key matching userid "
                             "'orders'. This user will not be able to decrypt this message.\n"));
  // Only the seed file written above remains.
  EXPECT_EQ(files_in(dir.path()), 1u);  // randseed.bin
}

}  // namespace

}  // namespace shop
