// The literal data packet of a file: mode "b", file name "stdin", time 0,
// then the file's bytes exactly as they lie on disk.
//
// `write_literal_file` reads `input_path` and writes the packet to `out`. It
// returns nothing once the packet is written, else the text that tells why
// not, for the answer: "Can't open input plaintext file '<path>'", "Unable to
// append to literal plaintext file" (the only one without a line end), and for
// a failed write "Disk full." or "File write error.".
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

std::optional<std::string> write_literal_file(std::string_view input_path, std::FILE* out);

}  // namespace shop
