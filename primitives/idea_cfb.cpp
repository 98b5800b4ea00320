#include "primitives/idea_cfb.h"

#include <cstring>

#include "primitives/idea.h"
#include "primitives/wipe.h"

namespace primitives {

namespace {

struct Cfb {
  IdeaKey key;
  std::uint8_t iv[8] = {};      // the last eight cipher text bytes, rotated by `used`
  std::uint8_t stream[8] = {};  // the enciphered IV: the key stream of this block
  int used = 0;                 // bytes of `stream` already spent
};

void encrypt_bytes(Cfb& cfb, std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (cfb.used == 0) {
      std::memcpy(cfb.stream, cfb.iv, 8);
      idea_encrypt(cfb.key, cfb.stream);
    }
    data[i] ^= cfb.stream[cfb.used];
    cfb.iv[cfb.used] = data[i];
    cfb.used = (cfb.used + 1) % 8;
  }
}

// Makes the last eight cipher text bytes, in order, the IV of a new block.
void resynchronise(Cfb& cfb) {
  if (cfb.used == 0) return;
  std::uint8_t ordered[8];
  for (int i = 0; i < 8; ++i) ordered[i] = cfb.iv[(cfb.used + i) % 8];
  std::memcpy(cfb.iv, ordered, 8);
  cfb.used = 0;
}

}  // namespace

std::string idea_cfb_encrypt_message(const std::uint8_t key[16], const std::uint8_t prefix[8], std::string_view plain) {
  Cfb cfb;
  cfb.key = idea_expand_key(key);
  std::string out(10 + plain.size(), '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
  std::memcpy(bytes, prefix, 8);
  bytes[8] = prefix[6];
  bytes[9] = prefix[7];
  encrypt_bytes(cfb, bytes, 10);
  resynchronise(cfb);
  std::memcpy(bytes + 10, plain.data(), plain.size());
  encrypt_bytes(cfb, bytes + 10, plain.size());
  wipe(&cfb, sizeof cfb);
  return out;
}

}  // namespace primitives
