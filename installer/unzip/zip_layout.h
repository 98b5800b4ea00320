// The ZIP archive layout (PKWARE's APPNOTE) as this installer reads it.
//
// `list_archive` finds the end-of-central-directory record (the last one
// within the final 22 + 65535 bytes), then reads every central directory
// header it announces, and checks each entry's local header: its signature,
// its length, and that its data lies inside the archive. The listing is the
// central directory's, so an entry whose sizes follow its data (general
// purpose bit 3, a data descriptor) is listed with its true sizes.
//
// A damaged archive gives one of five errors, numbered as the wizard's
// messages ("Error N reading Zip file"):
//   1 the archive is shorter than an end record, or holds none;
//   2 a local header or its name is cut short by the end of the file, or
//     no local header lies where the central directory points;
//   3 an entry's data reaches beyond the archive's size minus 22 (the end
//     record), counted from its local header with its extra field; or
//     entries overlap: two of them share bytes (their local headers or
//     data), or one reaches into the central directory. Overlapping entries
//     are how a small archive is made to unpack to an enormous size;
//   4 an entry's local name differs from its central name;
//   5 the central directory does not fit the end record: it lies outside the
//     file, a header in it is damaged or cut short, or it holds fewer or
//     more headers than the record counts.
// Multi-disk and ZIP64 archives are not read; they give error 5.
//
// `ArchiveBytes` is where the bytes come from; the parser never touches the
// operating system itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace installer::unzip {

class ArchiveBytes {
 public:
  virtual ~ArchiveBytes() = default;
  virtual long long size() const = 0;
  // Up to `count` bytes at `offset`; fewer only at the end, -1 on error.
  virtual long long read_at(long long offset, unsigned char* buffer, std::size_t count) const = 0;
};

struct Entry {
  std::string name;
  std::uint16_t made_by = 0;  // high byte 3: Unix attributes
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint32_t external_attributes = 0;
  long long data_offset = 0;  // first byte of the compressed data

  bool is_directory() const { return !name.empty() && name.back() == '/'; }
  // The Unix mode of the external attributes, 0 when the archive has none.
  std::uint32_t unix_mode() const;
  bool is_symbolic_link() const;
};

struct Listing {
  int error = 0;  // 0, or 1 to 5 as above
  std::vector<Entry> entries;
};

Listing list_archive(const ArchiveBytes& archive);

}  // namespace installer::unzip
