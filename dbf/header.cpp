/*
 * Reads and writes the fixed-size header and the field descriptors at the start of a table file,
 * with multi-byte numbers in little-endian order. read_header fills only the record length, record
 * count and header length. read_field_descriptors must follow it, since it uses the header length
 * to bound its loop and checks the rebuilt record length against the header's. Each write seeks to
 * its place and flushes, and a failed seek or write ends the run.
 */
#include "dbf/header.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "dbf/handle.h"
#include "os/process.h"

namespace dbf {
namespace {

// These bytes are written at offsets 12 to 15 of every descriptor, and reading ignores them.
constexpr unsigned char kDescriptorConstant[4] = {0x30, 0x56, 0x08, 0x00};
constexpr unsigned char kTerminator[2] = {0x0D, 0x00};

// The value is sign-extended through int16_t, so bytes 0x22 0x01 give 290, but a value of 0x8000
// or more comes out negative.
int le16(const unsigned char* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }
int le32(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}
void put16(unsigned char* bytes, unsigned value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}
void put32(unsigned char* bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes + 2, value >> 16);
}

bool read_exactly(std::FILE* file, void* buffer, std::size_t size) { return std::fread(buffer, 1, size, file) == size; }

bool write_flushed(std::FILE* file, const void* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
}

}  // namespace

// On a failed seek or a short read it returns false and leaves the table unchanged.
bool read_header(Table* table) {
  unsigned char header[kHeaderSize];
  if (std::fseek(table->file, 0, SEEK_SET) != 0 || !read_exactly(table->file, header, sizeof header)) return false;
  table->record_length = le16(header + 10);
  table->record_count = le32(header + 4);
  table->header_length = le16(header + 8);
  return true;
}

void read_field_descriptors(Table* table) {
  require_open(table, "read_struct");
  // The lengths are reset to those of a table with no fields so that add_field rebuilds them. The
  // header's values are kept to bound the loop, to check the rebuilt record length and to be
  // restored at the end.
  const int stored_record_length = table->record_length;
  const int stored_header_length = table->header_length;
  table->record_length = 1;
  table->header_length = 34;
  table->field_count = 0;
  table->fields.clear();
  check(std::fseek(table->file, kHeaderSize, SEEK_SET) == 0, "Seek error");
  for (int slot = 0;; ++slot) {
    // The terminator has to lie inside the header, or records would be read
    // as descriptors.
    checkf(kHeaderSize + slot * kDescriptorSize < stored_header_length, "%s: Bad header length %d", table->name.c_str(),
           stored_header_length);
    unsigned char descriptor[kDescriptorSize];
    // Only one byte is read first, so a terminator needs no room for a full descriptor after it.
    check(read_exactly(table->file, descriptor, 1), "Field descr read error");
    if (descriptor[0] == 0x0D || descriptor[0] == 0x0A) break;
    check(read_exactly(table->file, descriptor + 1, kDescriptorSize - 1), "Field descr read error");
    const char* name = reinterpret_cast<const char*>(descriptor);
    std::string_view name_bytes(name, kMaxNameChars + 1);
    std::size_t name_end = name_bytes.find('\0');
    checkf(name_end != std::string_view::npos, "%s: Bad field name in descriptor %d", table->name.c_str(), slot + 1);
    char type = static_cast<char>(descriptor[11]);
    // For type N, byte 16 is the length and byte 17 the decimals, so bytes 10 and 2 mean ten wide
    // with two decimals. For other types both bytes form one length, so 0x2C 0x01 is 300.
    // write_field_descriptors stores length + 256 * decimals, which is the same layout.
    int size = descriptor[16] | descriptor[17] << 8;
    if (type == 'N')
      add_field(table, name_bytes.substr(0, name_end), type, descriptor[16], descriptor[17]);
    else
      add_field(table, name_bytes.substr(0, name_end), type, size, 0);
  }
  checkf(table->record_length == stored_record_length, "%s: Recsz couner error", table->name.c_str());
  table->header_length = stored_header_length;
}

void write_field_descriptors(Table* table) {
  require_open(table, "write_struct");
  check(std::fseek(table->file, kHeaderSize, SEEK_SET) == 0, "Seek error");
  // All descriptors and the terminator go out in one write.
  std::string descriptors;
  for (const Field& field : table->fields) {
    unsigned char descriptor[kDescriptorSize] = {};
    // The zero-filled descriptor leaves zero bytes after a shorter name, which
    // read_field_descriptors needs to find where the name ends.
    field.name.copy(reinterpret_cast<char*>(descriptor), kMaxNameChars);
    descriptor[11] = static_cast<unsigned char>(field.type);
    for (int i = 0; i < 4; ++i) descriptor[12 + i] = kDescriptorConstant[i];
    put16(descriptor + 16, static_cast<unsigned>(field.length + 256 * field.decimals));
    descriptors.append(reinterpret_cast<const char*>(descriptor), sizeof descriptor);
  }
  // A header written by another program may leave room for one terminator
  // byte only; the byte at the header length is already record data.
  long long room = table->header_length - (kHeaderSize + static_cast<long long>(kDescriptorSize) * table->field_count);
  check(room >= 1, "Field descr write error");
  descriptors.append(reinterpret_cast<const char*>(kTerminator), room < 2 ? 1 : 2);
  check(write_flushed(table->file, descriptors.data(), descriptors.size()), "Field descr write error");
}

void write_header(Table* table) {
  require_open(table, "write_header");
  check(std::fseek(table->file, 0, SEEK_SET) == 0, "Seek error");
  // Bytes 1 to 3 hold the local date: the year since 1900 modulo 100, the month counted from 1,
  // and the day of the month.
  std::tm today = os::local_time(os::now());
  unsigned char header[kHeaderSize] = {};
  header[0] = 0x03;
  header[1] = static_cast<unsigned char>(today.tm_year % 100);
  header[2] = static_cast<unsigned char>(today.tm_mon + 1);
  header[3] = static_cast<unsigned char>(today.tm_mday);
  put32(header + 4, static_cast<uint32_t>(table->record_count));
  put16(header + 8, static_cast<unsigned>(table->header_length));
  put16(header + 10, static_cast<unsigned>(table->record_length));
  check(write_flushed(table->file, header, sizeof header), "Header write error");
}

}  // namespace dbf
