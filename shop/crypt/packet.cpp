/*
 * Builds RFC 1991 packets as complete strings. Each builder first assembles the body and then
 * prepends `packet_header`, which picks the length field and writes it through `put_be`.
 */
#include "shop/crypt/packet.h"

#include <algorithm>

#include "primitives/deflate.h"

namespace shop {

namespace {

// Writes the lowest `bytes` bytes of `value`, most significant first, and drops any higher bytes.
void put_be(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string packet_header(int tag, std::size_t body_length) {
  std::string out;
  // For example, a length of 256 gives type 1, and `1 << 1` is a two-byte field. Types 0 and 2
  // give one and four bytes.
  int length_type = body_length < 0x100 ? 0 : body_length < 0x10000 ? 1 : 2;
  // Tag 11 with length type 0 gives 0x80 | 0x2c | 0 = 0xac.
  out += static_cast<char>(0x80 | tag << 2 | length_type);
  put_be(out, body_length, 1 << length_type);
  return out;
}

std::string mpi(const primitives::Bignum& n) {
  std::string out;
  put_be(out, primitives::bit_length(n), 2);
  return out + primitives::bignum_to_bytes(n);
}

std::string literal_packet_header(char mode, std::string_view file_name, std::uint32_t time, std::size_t data_size) {
  // Cut to 255 bytes so the name's length fits its single length byte.
  std::string name(file_name.substr(0, 255));
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string fields;
  fields += mode;
  fields += static_cast<char>(name.size());
  fields += name;
  put_be(fields, time, 4);
  // The length counts `data_size` bytes that the caller writes after this string. For "stdin" and
  // 3 data bytes, 1+1+5+4+3 = 14, which is 0x0e.
  return packet_header(kTagLiteral, fields.size() + data_size) + fields;
}

std::string compressed_packet(std::string_view packets) {
  // The leading byte 1 names the deflate algorithm.
  std::string body = "\x01" + primitives::deflate(packets);
  return packet_header(kTagCompressed, body.size()) + body;
}

std::string session_key_packet(const KeyId& key_id, const primitives::Bignum& encrypted_key) {
  std::string body = "\x03";
  body.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
  // The algorithm byte 1 marks RSA.
  body += '\x01';
  body += mpi(encrypted_key);
  return packet_header(kTagSessionKey, body.size()) + body;
}

std::string encrypted_data_packet(std::string_view cipher_text) {
  return packet_header(kTagEncrypted, cipher_text.size()) + std::string(cipher_text);
}

}  // namespace shop
