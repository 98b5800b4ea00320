// Writing RFC 1991 packets.
//
// `packet_header` is the old-format header: the cipher type byte (bit 7 set,
// the tag in bits 5 to 2, the size of the length field in bits 1 and 0) and
// the body length in the shortest field of one, two or four bytes,
// most significant byte first. `mpi` is an integer as packets carry it: its
// length in bits as two bytes, then its bytes, most significant first.
//
// The packets of an encrypted message, each returned whole:
// - `literal_packet_header`: the header and fields in front of `data_size`
//   bytes of literal data: mode byte, file name (each "\" written as "/", at
//   most 255 bytes), four time bytes;
// - `compressed_packet`: algorithm 1 (deflate) over `packets`;
// - `session_key_packet`: version 3, the recipient's key ID, algorithm 1
//   (RSA) and the encrypted session key;
// - `encrypted_data_packet` around the cipher text of idea_cfb.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "primitives/bignum.h"

namespace shop {

enum PacketTag : int {
  kTagSessionKey = 1,
  kTagSignature = 2,
  kTagSecretKey = 5,
  kTagPublicKey = 6,
  kTagCompressed = 8,
  kTagEncrypted = 9,
  kTagLiteral = 11,
  kTagTrust = 12,
  kTagUserId = 13,
  kTagComment = 14,
};

using KeyId = std::array<std::uint8_t, 8>;

std::string packet_header(int tag, std::size_t body_length);
std::string mpi(const primitives::Bignum& n);

std::string literal_packet_header(char mode, std::string_view file_name, std::uint32_t time, std::size_t data_size);
std::string compressed_packet(std::string_view packets);
std::string session_key_packet(const KeyId& key_id, const primitives::Bignum& encrypted_key);
std::string encrypted_data_packet(std::string_view cipher_text);

}  // namespace shop
