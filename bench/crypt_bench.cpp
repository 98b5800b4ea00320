// Encrypting and armouring a 10 KB order mail for a 1024-bit key, against
// gpg1 --encrypt of the same text to the same key, in one run.
//
// Makes a key pair (with OpenSSL) and a key ring in a scratch directory, then
// times, best of several rounds each: the shop's whole path from template to
// armour work file (render, literal packet, seed file, RSA, deflate, IDEA,
// armour), and a gpg1 process that encrypts the same text as PGP 2 did (IDEA, armour). Prints
// both times and their ratio, and records them as printed (bench/results.h).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/results.h"
#include "shop/crypt/work_file.h"
#include "shop/mail/mail_encryption.h"
#include "tests/support/pgp_test_key.h"

namespace {

constexpr int kRounds = 20;
const char kUser[] = "Shop Orders <orders@example.com>";

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string order_mail() {
  std::string text;
  for (int line = 0; text.size() < 10000; ++line)
    text += "Item " + std::to_string(line) + ": Widget model " + std::to_string(line * 37 % 101) + ", quantity " +
            std::to_string(line % 7 + 1) + ", price " + std::to_string(line * 13 % 500) + ".00\n";
  return text.substr(0, 10000);
}

template <typename F>
double best_seconds(F run) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tradewell-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string dir = pattern;
  const PgpTestKey key = make_pgp_test_key(1024);
  write(dir + "/pubring.pgp", pgp_public_ring_entry(key, kUser));
  write(dir + "/randseed.bin", std::string(408, 'b'));
  const std::string mail = order_mail();
  write(dir + "/mail.txt", mail);
  const std::string home = dir + "/gnupg";
  std::filesystem::create_directory(home);
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);
  std::string gpg = "gpg1 --homedir " + home + " --batch --quiet --no-tty --allow-weak-digest-algos ";
  if (std::system((gpg + "--import " + dir + "/pubring.pgp 2>/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "gpg1 could not import the key\n");
    return 1;
  }

  double ours = best_seconds([&] {
    std::FILE* source = std::fopen((dir + "/mail.txt").c_str(), "rb");
    shop::EncryptedMailFile prepared = shop::prepare_encrypted_mail(dir + "/", "orders", source, shop::VarList{});
    std::fclose(source);
    if (prepared.armoured) shop::remove_work_file(*prepared.armoured);
  });
  std::string gpg_encrypt = gpg + "--yes --always-trust --pgp2 --armor --recipient orders --output " + dir +
                            "/mail.asc --encrypt " + dir + "/mail.txt";
  double theirs = best_seconds([&] {
    if (std::system(gpg_encrypt.c_str()) != 0) std::fprintf(stderr, "gpg1 --encrypt failed\n");
  });
  std::printf("encrypt and armour 10 KB, 1024-bit key: shop %.3f ms, gpg1 --encrypt %.3f ms, ratio %.2f\n", ours * 1e3,
              theirs * 1e3, ours / theirs);
  record_result("crypt", "encrypt and armour 10 KB, 1024-bit key: shop", ours * 1e3, 3, "ms");
  record_result("crypt", "encrypt and armour 10 KB, 1024-bit key: gpg1 --encrypt", theirs * 1e3, 3, "ms");
  record_result("crypt", "encrypt and armour 10 KB, 1024-bit key: shop over gpg1", ours / theirs, 2, "x");
  std::filesystem::remove_all(dir);
  return 0;
}
