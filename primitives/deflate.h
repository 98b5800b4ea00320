// Raw deflate compression (RFC 1951), as the compressed data packet of
// RFC 1991 carries it: no zlib or gzip wrapper.
//
// Back-references reach at most 8 KiB back (`kDeflateWindow`), so that readers
// with the 8 KiB window of the original PGP inflate every stream. The input
// is cut into blocks; each block goes out stored or with the fixed Huffman
// codes, whichever is shorter. Empty input gives one empty final block.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace primitives {

constexpr std::size_t kDeflateWindow = 8192;

std::string deflate(std::string_view data);

}  // namespace primitives
