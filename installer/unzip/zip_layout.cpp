/*
 * Parses the archive only through ArchiveBytes. find_end_record scans the tail backwards for the
 * end record, and list_archive refuses ZIP64 or multi-disk marks, reads the whole central
 * directory in one read and decodes its headers in order. For each header, check_local_header
 * reads the local header, checks that the data fits and fills data_offset. Each entry's span, from
 * its local header to the end of its data, is kept as an Extent, and entries_overlap checks those
 * spans after the loop. The first failure stops the listing with its error number, and entries
 * already listed stay in the Listing.
 */
#include "installer/unzip/zip_layout.h"

#include <algorithm>

namespace installer::unzip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
// These are the fixed sizes from APPNOTE; a comment length is 16-bit, hence at most 65535.
constexpr long long kEndRecordSize = 22;
constexpr long long kMaxCommentSize = 65535;
constexpr long long kCentralHeaderSize = 46;
constexpr long long kLocalHeaderSize = 30;

// Both readers are little-endian, as every ZIP field is.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool read_exactly(const ArchiveBytes& archive, long long offset, unsigned char* buffer, std::size_t count) {
  // A short read and -1 both count as failure.
  return archive.read_at(offset, buffer, count) == static_cast<long long>(count);
}

struct EndRecord {
  long long offset = -1;
  std::uint16_t disk = 0;
  std::uint16_t central_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t entries = 0;
  std::uint32_t central_size = 0;
  std::uint32_t central_offset = 0;
};

// The end record is the last signature whose comment length reaches exactly
// to the end of the file (a comment may itself hold the signature bytes).
EndRecord find_end_record(const ArchiveBytes& archive, long long file_size) {
  EndRecord record;
  // The tail is at most 22 + 65535 = 65557 bytes, or the whole file when the file is smaller.
  long long tail_size = std::min(file_size, kEndRecordSize + kMaxCommentSize);
  std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
  long long tail_start = file_size - tail_size;
  if (!read_exactly(archive, tail_start, tail.data(), tail.size())) return record;
  // The scan starts at the last place a record fits and moves backwards: in a 100-byte file with
  // no comment, the first candidate is at 78, and 78 + 22 + 0 = 100 is accepted.
  for (long long at = tail_size - kEndRecordSize; at >= 0; --at) {
    const unsigned char* p = tail.data() + at;
    if (u32(p) != kEndSignature) continue;
    // The comment length sits at offset 20, and the comment must end exactly at the end of the
    // file.
    if (at + kEndRecordSize + u16(p + 20) != tail_size) continue;
    record.offset = tail_start + at;
    record.disk = u16(p + 4);
    record.central_disk = u16(p + 6);
    record.entries_on_disk = u16(p + 8);
    record.entries = u16(p + 10);
    record.central_size = u32(p + 12);
    record.central_offset = u32(p + 16);
    return record;
  }
  // An offset of -1 tells the caller that no record was found.
  return record;
}

bool is_zip64_or_split(const EndRecord& end) {
  // All-ones counts and offsets are the ZIP64 markers, and disk numbers or per-disk counts that
  // differ mark a split archive.
  return end.disk != 0 || end.central_disk != 0 || end.entries_on_disk != end.entries || end.entries == 0xFFFF ||
         end.central_size == 0xFFFFFFFF || end.central_offset == 0xFFFFFFFF;
}

// Reads the local header of `entry` and sets its data offset; 0 or an error.
int check_local_header(const ArchiveBytes& archive, long long file_size, long long local_offset, Entry& entry) {
  unsigned char header[kLocalHeaderSize];
  // A short read and a wrong signature both give 2.
  if (!read_exactly(archive, local_offset, header, sizeof header) || u32(header) != kLocalSignature) return 2;
  std::uint16_t name_length = u16(header + 26);
  std::uint16_t extra_length = u16(header + 28);
  std::string name(name_length, '\0');
  if (!read_exactly(archive, local_offset + kLocalHeaderSize, reinterpret_cast<unsigned char*>(name.data()),
                    name.size()))
    return 2;
  long long after_name = local_offset + kLocalHeaderSize + name_length;
  // The central compressed size is used here, so zero sizes in a data-descriptor local header do
  // not matter. In a 1000-byte file, local header at 0, a 5-byte name, no extra field and 900
  // compressed bytes end at 935 ≤ 978, which passes.
  if (after_name + extra_length + static_cast<long long>(entry.compressed_size) > file_size - kEndRecordSize) return 3;
  if (name != entry.name) return 4;
  // The local extra length is used because it may differ from the central one.
  entry.data_offset = after_name + extra_length;
  return 0;
}

// The bytes of one entry: its local header up to the end of its data.
struct Extent {
  long long begin;
  long long end;
};

// The vector is taken by value, so the sort does not reorder the caller's extents.
bool entries_overlap(std::vector<Extent> extents, long long central_offset) {
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
  long long free_from = 0;
  for (const Extent& extent : extents) {
    // [0,100) followed by [90,200) overlaps since 90 < 100, while [0,100) followed by [100,200)
    // passes.
    if (extent.begin < free_from) return true;
    free_from = extent.end;
  }
  // The last span must end at or before the start of the central directory.
  return free_from > central_offset;
}

}  // namespace

std::uint32_t Entry::unix_mode() const {
  // The high byte of made_by is the host system, and 3 means Unix. The mode sits in the upper 16
  // bits, so 0x81A40000 gives 0100644, a regular file with mode 0644.
  if ((made_by >> 8) != 3) return 0;
  return external_attributes >> 16;
}

// 0170000 masks the file-type bits, and 0120000 is the symbolic-link type.
bool Entry::is_symbolic_link() const { return (unix_mode() & 0170000) == 0120000; }

Listing list_archive(const ArchiveBytes& archive) {
  Listing listing;
  long long file_size = archive.size();
  if (file_size < kEndRecordSize) {
    listing.error = 1;
    return listing;
  }
  EndRecord end = find_end_record(archive, file_size);
  if (end.offset < 0) {
    listing.error = 1;
    return listing;
  }
  // The sum is taken in long long, so a 32-bit offset plus a 32-bit size cannot wrap; the central
  // directory must end before the end record.
  if (is_zip64_or_split(end) || static_cast<long long>(end.central_offset) + end.central_size > end.offset) {
    listing.error = 5;
    return listing;
  }
  std::vector<unsigned char> central(end.central_size);
  if (!read_exactly(archive, end.central_offset, central.data(), central.size())) {
    listing.error = 5;
    return listing;
  }
  std::vector<Extent> extents;
  std::size_t at = 0;
  for (unsigned index = 0; index < end.entries; ++index) {
    // Each header needs its 46 fixed bytes and the central signature.
    if (at + kCentralHeaderSize > central.size() || u32(central.data() + at) != kCentralSignature) {
      listing.error = 5;
      return listing;
    }
    const unsigned char* p = central.data() + at;
    Entry entry;
    entry.made_by = u16(p + 4);
    entry.flags = u16(p + 8);
    entry.method = u16(p + 10);
    entry.dos_time = u16(p + 12);
    entry.dos_date = u16(p + 14);
    entry.crc32 = u32(p + 16);
    entry.compressed_size = u32(p + 20);
    entry.size = u32(p + 24);
    std::size_t name_length = u16(p + 28);
    // The name, extra and comment lengths sit at offsets 28, 30 and 32, and all three make up the
    // header.
    std::size_t header_length = kCentralHeaderSize + name_length + u16(p + 30) + u16(p + 32);
    entry.external_attributes = u32(p + 38);
    long long local_offset = u32(p + 42);
    // This bound is checked before the name is copied out of the buffer.
    if (at + header_length > central.size()) {
      listing.error = 5;
      return listing;
    }
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), name_length);
    if (int error = check_local_header(archive, file_size, local_offset, entry)) {
      listing.error = error;
      return listing;
    }
    // The span runs from the local header to the end of the compressed data.
    extents.push_back({local_offset, entry.data_offset + entry.compressed_size});
    listing.entries.push_back(std::move(entry));
    at += header_length;
  }
  // Bytes left over after the counted headers mean the count and the size disagree, which gives 5.
  if (at != central.size()) {
    listing.error = 5;
    return listing;
  }
  // An overlap sets error 3 but leaves every entry in the listing.
  if (entries_overlap(extents, end.central_offset)) listing.error = 3;
  return listing;
}

}  // namespace installer::unzip
