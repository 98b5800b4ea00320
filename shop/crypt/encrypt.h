// Public-key encryption of a file for one recipient (RFC 1991).
//
// `encrypt_for_user` reads the plain text (a literal data packet) from
// `plain`, makes an IDEA session key, finds the recipient's RSA key in the
// key ring at `ring_path`, and writes to `cipher` the session key packet and
// the encrypted data packet over the compressed plain text.
//
// The session key comes from `pool`: on the first call in a run the MD5
// digest of the plain text's first 4096 bytes is stirred in; then the seed
// file at `seed_path` (seed_file.h).
//
// The result tells how it ended and holds, in order, the texts for the user,
// each with its line end but one ("Keyring file '<path>' does not exist. "
// runs on into the next): those of the key lookup, the key size refusals, the
// revoked-key refusal, the trust warnings (the key is used all the same). A
// seed file that cannot be read ends it before anything else, with "Could not
// read file (<path>) required for PGP..."; the run that asked gives up there.
// The key material is cleared however it ends.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "shop/crypt/random_pool.h"

namespace shop {

enum class EncryptionEnd {
  kEncrypted,       // the message is in `cipher`
  kFailed,          // no key could be used, or a file failed
  kSeedUnreadable,  // nothing was tried
};

struct Encryption {
  EncryptionEnd end = EncryptionEnd::kFailed;
  std::string notes;
};

Encryption encrypt_for_user(std::FILE* plain, std::FILE* cipher, std::string_view ring_path, std::string_view seed_path,
                            std::string_view user_id, RandomPool& pool);

}  // namespace shop
