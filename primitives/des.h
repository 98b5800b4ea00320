// DES (FIPS 46) on single 64-bit blocks. Blocks and keys are big-endian:
// the first byte holds bits 1 to 8 of the standard's numbering. The key's
// parity bits are ignored.
#pragma once
#include <cstdint>

namespace primitives {

struct DesKeySchedule {
  std::uint64_t subkeys[16];  // 48-bit round keys, in the low bits
};

DesKeySchedule des_key_schedule(const std::uint8_t key[8]);
std::uint64_t des_encrypt_block(const DesKeySchedule& schedule, std::uint64_t block);
std::uint64_t des_decrypt_block(const DesKeySchedule& schedule, std::uint64_t block);
std::uint64_t des_load_block(const std::uint8_t bytes[8]);
void des_store_block(std::uint64_t block, std::uint8_t bytes[8]);

}  // namespace primitives
