#include "dbf/table.h"

#include <cstdint>

#include "base/ascii.h"
#include "base/fatal.h"
#include "base/files.h"
#include "base/paths.h"
#include "dbf/records.h"
#include "os/durable.h"
#include "os/process.h"

namespace dbf {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxNameChars = 10;
constexpr int kMaxStoredLength = 32767;  // lengths are read back as signed 16-bit values
constexpr unsigned char kDescriptorConstant[4] = {0x30, 0x56, 0x08, 0x00};
constexpr unsigned char kTerminator[2] = {0x0D, 0x00};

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

bool read_exactly(std::FILE* file, void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, file) == size;
}

bool write_flushed(std::FILE* file, const void* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
}

long long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// A path longer than the program's path limit names no file: it is refused
// with the message of a failed open, showing the name as the caller gave it.
std::string table_path(std::string_view directory, std::string_view table_name, const char* mode) {
  if (directory.size() + table_name.size() > kPathMaxChars)
    fatalf("Couldn't create/open file %.*s%.*s with mode %s", static_cast<int>(directory.size()), directory.data(),
           static_cast<int>(table_name.size()), table_name.data(), mode);
  return join_path(directory, table_name);
}

const char* open_mode(int mode) { return mode == kReadOnly ? "rb" : "r+b"; }

void check_fits_file(const Table& table) {
  long long size = file_size(table.file);
  long long needed = table.header_length + static_cast<long long>(table.record_count) * table.record_length;
  checkf(table.record_count >= 0 && size >= needed, "%s: Bad record count %d", table.name.c_str(),
         table.record_count);
}

}  // namespace

std::unique_ptr<Table> create_table(std::string_view file_name) {
  auto table = std::make_unique<Table>();
  table->file = open_file(file_name, ".dbf", "w+b");
  table->name = file_name;
  return table;
}

std::unique_ptr<Table> open_table(std::string_view file_name, int mode) {
  auto table = std::make_unique<Table>();
  table->read_only = mode == kReadOnly;
  table->file = open_file(file_name, ".dbf", open_mode(mode));
  table->name = file_name;
  unsigned char header[kHeaderSize];
  checkf(read_exactly(table->file, header, sizeof header), "%s: Header read error, mode=%d", table->name.c_str(),
         mode);
  table->record_length = le16(header + 10);
  table->record_count = le32(header + 4);
  table->header_length = le16(header + 8);
  table->stored_count = table->record_count;
  read_field_descriptors(table.get());
  check_fits_file(*table);
  alloc_buffers(table.get());
  if (table->record_count > 0)
    go_to_record(table.get(), 0);
  else
    table->positioned = 0;
  return table;
}

std::unique_ptr<Table> create_table_in(std::string_view directory, std::string_view table_name) {
  return create_table(table_path(directory, table_name, "w+b"));
}

std::unique_ptr<Table> open_table_in(std::string_view directory, std::string_view table_name, int mode) {
  return open_table(table_path(directory, table_name, open_mode(mode)), mode);
}

int close_table(Table* table) {
  require_open(table, "dbfclose");
  check(std::fseek(table->file, 0, SEEK_SET) == 0, "Seek error");
  if (!table->read_only) {
    if (table->records_written) check(os::sync_file(table->file), "Record write error");
    write_header(table);
    write_field_descriptors(table);
    if (table->record_count != table->stored_count) check(os::sync_file(table->file), "Header write error");
  }
  table->record.clear();
  table->scratch.clear();
  table->window.clear();
  int status = std::fclose(table->file);
  table->file = nullptr;
  return status;
}

void add_field(Table* table, std::string_view name, char type, int length, int decimals) {
  require_open(table, "add_field");
  Field field;
  field.name = ascii_upper(name);
  checkf(type == 'C' || type == 'N' || type == 'D', "%s[%c] is not of rigt type, should be [CND]",
         field.name.c_str(), type);
  bool fits_descriptor = type == 'N' ? length >= 0 && length <= 255 && decimals >= 0 && decimals <= 255
                                     : length >= 0 && length <= 65535 && decimals == 0;
  checkf(field.name.size() <= kMaxNameChars && fits_descriptor &&
             table->record_length + length <= kMaxStoredLength &&
             table->header_length + kDescriptorSize <= kMaxStoredLength,
         "%s: Field %s %c %d.%d does not fit a DBF table", table->name.c_str(), field.name.c_str(), type, length,
         decimals);
  field.type = type;
  field.offset = table->record_length;
  field.length = length;
  field.decimals = decimals;
  table->fields.push_back(field);
  table->record_length += length;
  table->field_count += 1;
  table->header_length += kDescriptorSize;
  // The buffers no longer match the record.
  table->record.clear();
  table->scratch.clear();
}

void read_field_descriptors(Table* table) {
  require_open(table, "read_struct");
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
    checkf(kHeaderSize + slot * kDescriptorSize < stored_header_length, "%s: Bad header length %d",
           table->name.c_str(), stored_header_length);
    unsigned char descriptor[kDescriptorSize];
    check(read_exactly(table->file, descriptor, 1), "Field descr read error");
    if (descriptor[0] == 0x0D || descriptor[0] == 0x0A) break;
    check(read_exactly(table->file, descriptor + 1, kDescriptorSize - 1), "Field descr read error");
    const char* name = reinterpret_cast<const char*>(descriptor);
    std::string_view name_bytes(name, kMaxNameChars + 1);
    std::size_t name_end = name_bytes.find('\0');
    checkf(name_end != std::string_view::npos, "%s: Bad field name in descriptor %d", table->name.c_str(), slot + 1);
    char type = static_cast<char>(descriptor[11]);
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

void alloc_buffers(Table* table) {
  require_open(table, "alloc_buffers");
  table->record.assign(static_cast<std::size_t>(table->record_length), ' ');
  table->scratch.assign(static_cast<std::size_t>(table->record_length), ' ');
}

int record_count(const Table* table) {
  require_open(table, "dbcount");
  return table->record_count;
}

const Field* find_field(const Table* table, std::string_view field_name) {
  require_open(table, "find_field");
  auto same_name = [&](const Field& field) {
    if (field.name.size() != field_name.size()) return false;
    for (std::size_t i = 0; i < field_name.size(); ++i)
      if (ascii_upper(field_name[i]) != field.name[i]) return false;
    return true;
  };
  for (const Field& field : table->fields)
    if (same_name(field)) return &field;
  return nullptr;
}

}  // namespace dbf
