// IDEA in 64-bit cipher feedback mode as RFC 1991 uses it for encrypted data.
//
// `idea_cfb_encrypt_message` starts from a zero IV, enciphers the eight
// `prefix` bytes followed by their last two again (the reader's check that the
// key is right), then resynchronises, so that the next IV is the last eight
// bytes of cipher text, and enciphers `plain`. The result is the body of an
// encrypted data packet: 10 + plain.size() bytes. The key schedule is cleared.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace primitives {

std::string idea_cfb_encrypt_message(const std::uint8_t key[16], const std::uint8_t prefix[8], std::string_view plain);

}  // namespace primitives
