// The literal data packet of a file: mode "b", file name "stdin", time 0,
// then the file's bytes exactly as they lie on disk.
//
// `write_literal_file` reads `input_path` and writes the packet to `out`.
// Failures are printed: "Can't open input plaintext file '<path>'",
// "Unable to append to literal plaintext file", and for a failed write
// "Disk full." or "File write error."; it then returns false.
#pragma once
#include <cstdio>
#include <string_view>

namespace pgp {

bool write_literal_file(std::string_view input_path, std::FILE* out);

}  // namespace pgp
