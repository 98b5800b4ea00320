/*
 * Encrypts a plain file for one recipient. encrypt_for_user reads the whole plain text and stirs
 * the random pool, once per process with a digest of the text and then with the seed file. It then
 * draws the session key and the cipher prefix. look_up_key and key_usable decide whether a key is
 * used, and both collect the user's messages in the result's notes. Only with a usable key are the
 * session key packet and the encrypted data packet over the compressed text written and flushed to
 * the cipher file.
 */
#include "shop/crypt/encrypt.h"

#include <optional>
#include <string>

#include "os/file.h"
#include "primitives/idea_cfb.h"
#include "primitives/wipe.h"
#include "shop/crypt/key_ring.h"
#include "shop/crypt/packet.h"
#include "shop/crypt/rsa_session.h"
#include "shop/crypt/seed_file.h"

namespace shop {

namespace {

// Only this many leading bytes of the plain text go into the one-time pool digest; a shorter text
// is digested whole.
constexpr std::size_t kDigestedPlainBytes = 4096;

// Rewinds first, so it reads the whole file whatever the caller's position. On a read error the
// partial copy is wiped and nothing is returned; the stack buffer is wiped either way.
std::optional<std::string> read_all(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  primitives::wipe(buffer, sizeof buffer);
  if (std::ferror(file)) {
    primitives::wipe(bytes);
    return std::nullopt;
  }
  return bytes;
}

std::string trust_warning(const RingUserId& id) {
  const char* user = id.text.c_str();
  std::string warning;
  switch (validity(id)) {
    // A fully valid key gets no text at all, not even the approval line below.
    case KeyValidity::kComplete:
      return warning;
    case KeyValidity::kUnknown:
      warning = std::string(
                    "WARNING:  Because this public key is not certified with a trusted\n"
                    "signature, it is not known with high confidence that this public key\n"
                    "actually belongs to: \"") +
                user + "\".\n";
      break;
    case KeyValidity::kUntrusted:
      warning = std::string("WARNING:  This public key is not trusted to actually belong to:\n\"") + user + "\".\n";
      break;
    case KeyValidity::kMarginal:
      warning = std::string(
                    "WARNING:  Because this public key is not certified with enough trusted\n"
                    "signatures, it is not known with high confidence that this public key\n"
                    "actually belongs to: \"") +
                user + "\".\n";
      break;
  }
  // The approval bit sits above the two validity bits, e.g. a trust byte of 0x81 gives the
  // untrusted warning followed by this line.
  if (id.trust & kTrustWarnOnly) warning += "But you previously approved using this public key anyway.\n";
  return warning;
}

// The recipient's key, or nothing after the lookup's messages in `notes`.
std::optional<FoundKey> look_up_key(std::string_view ring_path, const std::string& user_id, std::string& notes) {
  const std::string ring_name(ring_path);
  std::FILE* ring_file = os::open_file(ring_path, "rb");
  FoundKey found;
  if (!ring_file) {
    // Ends in a space, not a line end, so the "Cannot find" text below follows on the same line.
    notes += std::string("Keyring file '") + ring_name.c_str() + "' does not exist. ";
  } else {
    std::optional<std::string> ring = read_all(ring_file);
    std::fclose(ring_file);
    // A read error on the ring file is reported the same way as a ring that cannot be parsed.
    found = ring ? find_key(*ring, user_id) : FoundKey{FindStatus::kUnreadable, {}, {}};
    if (found.status == FindStatus::kFound) return found;
    if (found.status == FindStatus::kUnreadable) {
      notes += std::string("Could not read key from file '") + ring_name.c_str() + "'.\n";
    } else {
      notes +=
          std::string("Key matching userid '") + user_id.c_str() + "' not found in file '" + ring_name.c_str() + "'.\n";
    }
  }
  notes += std::string("Cannot find the public key matching userid '") + user_id.c_str() +
           "'. This user will not be able to decrypt this message.\n";
  return std::nullopt;
}

// Whether the found key may be used; the refusal or the warnings go to `notes`.
bool key_usable(const FoundKey& found, const std::string& user_id, std::string& notes) {
  // Revocation is checked before the key size, so a revoked key gets only the revocation text.
  if (found.key.revoked) {
    notes += std::string(
                 "WARNING:  This key has been revoked by its owner,\n"
                 "possibly because the secret key was compromised.\n"
                 "You cannot use this revoked key.\n"
                 "Ok, skipping userid ") +
             user_id.c_str() + "\n";
    return false;
  }
  switch (rsa_check_key_size(found.key.key)) {
    case RsaStatus::kOk:
      break;
    case RsaStatus::kTooShort:
      notes +=
          std::string("Error: RSA key length must be at least 256 bits.\nSkipping userid ") + user_id.c_str() + "\n";
      return false;
    case RsaStatus::kTooLong:
      notes += std::string(
                   "\a\nError: key is too large.  RSA keys may be no longer than 1024 bits,\n"
                   "due to limitations imposed by software provided by RSADSI.\n"
                   "Skipping userid ") +
               user_id.c_str() + "\n";
      return false;
  }
  // Reaching this point means the key is used; any warning is advice only.
  notes += trust_warning(found.user_id);
  return true;
}

}  // namespace

Encryption encrypt_for_user(std::FILE* plain, std::FILE* cipher, std::string_view ring_path, std::string_view seed_path,
                            std::string_view user_id, RandomPool& pool) {
  std::optional<std::string> plain_text = read_all(plain);
  if (!plain_text) return {};

  // Static, so the digest goes into a pool only on the first call in the process, whichever pool
  // later calls pass.
  static bool digest_stirred = false;
  if (!digest_stirred) {
    primitives::Md5Digest digest = primitives::md5(std::string_view(*plain_text).substr(0, kDigestedPlainBytes));
    pool_stir(pool, digest.data(), digest.size());
    primitives::wipe(digest.data(), digest.size());
    digest_stirred = true;
  }
  // A seed file that cannot be read ends the call before the ring is opened, so the notes hold
  // only this message.
  if (!stir_seed_file(pool, seed_path)) {
    primitives::wipe(*plain_text);
    return {EncryptionEnd::kSeedUnreadable,
            "Could not read file (" + std::string(seed_path) + ") required for PGP...\n"};
  }
  // 16 bytes make the IDEA key; the prefix below is 8 bytes, one IDEA block.
  std::uint8_t session_key[16];
  std::uint8_t prefix[8];
  // The key and prefix are drawn before the lookup, so the pool is consumed even when no key is
  // found.
  pool_read(pool, session_key, sizeof session_key);
  pool_read(pool, prefix, sizeof prefix);

  const std::string wanted(user_id);
  Encryption result;
  std::optional<FoundKey> found = look_up_key(ring_path, wanted, result.notes);
  if (found && key_usable(*found, wanted, result.notes)) {
    primitives::Bignum encrypted_key = rsa_encrypt_session_key(found->key.key, session_key, pool);
    std::string compressed = compressed_packet(*plain_text);
    std::string message = session_key_packet(found->key.key_id, encrypted_key) +
                          encrypted_data_packet(primitives::idea_cfb_encrypt_message(session_key, prefix, compressed));
    // The result stays kFailed unless every byte is written and the flush succeeds.
    if (std::fwrite(message.data(), 1, message.size(), cipher) == message.size() && std::fflush(cipher) == 0)
      result.end = EncryptionEnd::kEncrypted;
    primitives::wipe(compressed);
  }
  // These wipes run whether or not a message was written, on every path past the seed file.
  primitives::wipe(session_key, sizeof session_key);
  primitives::wipe(prefix, sizeof prefix);
  primitives::wipe(*plain_text);
  return result;
}

}  // namespace shop
