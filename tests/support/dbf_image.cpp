/*
 * Assembles a dBASE III image: a 32-byte header, one 32-byte descriptor per field, then
 * terminator, extra_header, records and trailer. Count and lengths are computed unless the image
 * overrides them.
 */
#include "tests/support/dbf_image.h"

namespace {

// Writes `size` bytes little-endian, lowest first.
void put_le(std::string& bytes, std::size_t at, unsigned value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string dbf_image_bytes(const DbfImage& image) {
  // Starts at 1 for the deletion flag; fields of length 10 and 5 give 16.
  int record_length = 1;
  for (const DbfImageField& field : image.fields) record_length += field.length;
  // For two fields and the default two-byte terminator this is 32 + 64 + 2 = 98.
  int header_length =
      static_cast<int>(32 + 32 * image.fields.size() + image.terminator.size() + image.extra_header.size());
  std::string bytes(32, '\0');
  bytes[0] = 0x03;
  put_le(bytes, 4, static_cast<unsigned>(image.record_count.value_or(static_cast<int>(image.records.size()))), 4);
  put_le(bytes, 8, static_cast<unsigned>(image.header_length.value_or(header_length)), 2);
  put_le(bytes, 10, static_cast<unsigned>(image.record_length.value_or(record_length)), 2);
  for (const DbfImageField& field : image.fields) {
    std::string descriptor(32, '\0');
    // At most 11 bytes are copied; shorter names leave the zeros already there.
    field.name.copy(descriptor.data(), 11);
    descriptor[11] = field.type;
    // The length goes in byte 16 and the decimals in byte 17; length 6 with 2 decimals is 6 + 512,
    // bytes 06 02.
    put_le(descriptor, 16, static_cast<unsigned>(field.length + 256 * field.decimals), 2);
    bytes += descriptor;
  }
  bytes += image.terminator;
  bytes += image.extra_header;
  for (const std::string& record : image.records) bytes += record;
  bytes += image.trailer;
  return bytes;
}
