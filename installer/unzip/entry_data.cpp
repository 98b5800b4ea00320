/*
 * Decodes one archive entry's data, either stored or raw deflate through zlib, reading the
 * compressed bytes from data_offset in 256 KiB chunks. Every uncompressed piece passes through
 * Checked, which enforces the declared size, updates the CRC-32 and forwards the piece to the
 * sink. The result is ok only when the full declared size has passed and its CRC-32 matches.
 */
#include "installer/unzip/entry_data.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace installer::unzip {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
// Bit 0 of the entry's general-purpose flags marks encrypted data.
constexpr std::uint16_t kEncrypted = 1;

// Feeds the compressed bytes to `consume` chunk by chunk; false when the
// archive could not be read or `consume` stopped.
template <typename Consume>
bool read_compressed(const ArchiveBytes& archive, const Entry& entry, std::vector<unsigned char>& buffer,
                     Consume consume) {
  // Reads exactly compressed_size bytes; a zero size reads nothing and returns true. A short read
  // fails, so truncated archives end as data_bad.
  long long offset = entry.data_offset;
  long long left = entry.compressed_size;
  while (left > 0) {
    std::size_t count = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(buffer.size())));
    if (archive.read_at(offset, buffer.data(), count) != static_cast<long long>(count)) return false;
    if (!consume(buffer.data(), count)) return false;
    offset += static_cast<long long>(count);
    left -= static_cast<long long>(count);
  }
  return true;
}

struct Checked {
  const ByteSink& sink;
  const Entry& entry;
  uLong crc = crc32(0, nullptr, 0);
  unsigned long long size = 0;
  bool stopped = false;  // by the sink

  // False, the bytes kept back, when they would pass the declared size.
  bool pass(const unsigned char* bytes, std::size_t count) {
    // size never exceeds entry.size, so the subtraction is the room left. With 100 declared and 60
    // passed, a piece of 50 exceeds 40 and none of it is passed on.
    if (count > entry.size - size) return false;
    crc = crc32_z(crc, bytes, count);
    size += count;
    // The piece has already been counted, but verdict reports sink_stopped before it looks at the
    // size.
    if (!sink(bytes, count)) stopped = true;
    return !stopped;
  }
  UnpackResult verdict() const {
    if (stopped) return UnpackResult::sink_stopped;
    return size == entry.size && crc == entry.crc32 ? UnpackResult::ok : UnpackResult::data_bad;
  }
};

// A stored entry must declare equal compressed and uncompressed sizes.
UnpackResult unpack_stored(const ArchiveBytes& archive, const Entry& entry, Checked& checked) {
  if (entry.compressed_size != entry.size) return UnpackResult::data_bad;
  std::vector<unsigned char> buffer(kChunk);
  bool read = read_compressed(archive, entry, buffer, [&](const unsigned char* bytes, std::size_t count) {
    return checked.pass(bytes, count);
  });
  // This is checked before the read flag, because a sink stop also makes the read return false.
  if (checked.stopped) return UnpackResult::sink_stopped;
  return read ? checked.verdict() : UnpackResult::data_bad;
}

UnpackResult unpack_deflated(const ArchiveBytes& archive, const Entry& entry, Checked& checked) {
  z_stream stream{};
  // Negative window bits select raw deflate without a zlib header, the form zip entries use.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return UnpackResult::data_bad;
  std::vector<unsigned char> input(kChunk);
  std::vector<unsigned char> output(kChunk);
  int status = Z_OK;
  bool read = read_compressed(archive, entry, input, [&](unsigned char* bytes, std::size_t count) {
    stream.next_in = bytes;
    stream.avail_in = static_cast<uInt>(count);
    for (;;) {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      status = inflate(&stream, Z_NO_FLUSH);
      // zlib returns this when it can make no progress, here because the chunk is used up; the
      // status is reset so the next chunk starts cleanly.
      if (status == Z_BUF_ERROR) {  // no progress possible: needs the next chunk
        status = Z_OK;
        return true;
      }
      if (status != Z_OK && status != Z_STREAM_END) return false;
      std::size_t produced = output.size() - stream.avail_out;
      // A piece past the declared size stops inflation at once, which ends the entry as data_bad.
      if (produced > 0 && !checked.pass(output.data(), produced)) return false;
      // The stream must end exactly at the end of the input it was given; trailing bytes in the
      // chunk fail the read.
      if (status == Z_STREAM_END) return stream.avail_in == 0;
      // Input used up with room left in the output means the next chunk is needed. A full output
      // loops again to drain what is still pending.
      if (stream.avail_in == 0 && stream.avail_out != 0) return true;
    }
  });
  // Runs on every path after a successful inflateInit2, so zlib's state is always freed.
  inflateEnd(&stream);
  if (checked.stopped) return UnpackResult::sink_stopped;
  // Data that runs out before the deflate stream ends is data_bad even when the sink accepted
  // every piece.
  if (!read || status != Z_STREAM_END) return UnpackResult::data_bad;
  return checked.verdict();
}

}  // namespace

UnpackResult unpack_entry(const ArchiveBytes& archive, const Entry& entry, const ByteSink& sink) {
  // Encrypted entries are refused before any data is read.
  if (entry.flags & kEncrypted) return UnpackResult::data_bad;
  Checked checked{sink, entry};
  switch (entry.method) {
    case 0:
      return unpack_stored(archive, entry, checked);
    case 8:
      return unpack_deflated(archive, entry, checked);
    default:
      return UnpackResult::data_bad;
  }
}

}  // namespace installer::unzip
