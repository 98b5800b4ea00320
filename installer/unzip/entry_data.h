// An entry's bytes: stored (method 0) or raw deflate (method 8) through zlib,
// checked against the entry's size and CRC-32.
//
// `unpack_entry` reads the entry's compressed data from the archive and hands
// the uncompressed bytes to `sink` in order, in pieces; `sink` answers false
// to stop (a write failed, or the caller cancelled). The result is
// `data_bad` for an unknown method, encryption, damaged deflate data, a size
// or CRC-32 that does not match the central directory: the bytes already
// handed over are then not the entry's, and the caller drops them.
// An entry never hands over more than its declared uncompressed size: the
// piece that would pass it is kept back and the entry ends as `data_bad` at
// once, however much more its data would inflate to.
#pragma once
#include <cstddef>
#include <functional>

#include "installer/unzip/zip_layout.h"

namespace installer::unzip {

enum class UnpackResult { ok, data_bad, sink_stopped };

using ByteSink = std::function<bool(const unsigned char* bytes, std::size_t count)>;

UnpackResult unpack_entry(const ArchiveBytes& archive, const Entry& entry, const ByteSink& sink);

}  // namespace installer::unzip
