/*
 * Copies a whole file into memory and writes it out as one literal data packet. The header needs
 * the total size, so reading finishes before any byte is written. Both the read buffer and the
 * in-memory copy are wiped on every path once reading has started.
 */
#include "shop/crypt/literal_file.h"

#include <cerrno>
#include <string>

#include "os/file.h"
#include "primitives/wipe.h"
#include "shop/crypt/packet.h"

namespace shop {

namespace {

// Only an error flag on `out` counts as a failure. The saved errno then picks the message, with
// ENOSPC giving "Disk full.".
std::optional<std::string> write_failure(std::FILE* out, int error) {
  if (!std::ferror(out)) return std::nullopt;
  return error == ENOSPC ? "Disk full.\n" : "File write error.\n";
}

}  // namespace

std::optional<std::string> write_literal_file(std::string_view input_path, std::FILE* out) {
  std::FILE* in = os::open_file(input_path, "rb");
  if (!in) return "Can't open input plaintext file '" + std::string(input_path) + "'\n";
  std::string data;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, n);
  bool read_whole = !std::ferror(in);
  std::fclose(in);
  primitives::wipe(buffer, sizeof buffer);
  if (!read_whole) {
    primitives::wipe(data);
    return "Unable to append to literal plaintext file";
  }
  std::string header = literal_packet_header('b', "stdin", 0, data.size());
  // Cleared so that a value left from earlier calls is not reported as this write's error.
  errno = 0;
  std::fwrite(header.data(), 1, header.size(), out);
  std::fwrite(data.data(), 1, data.size(), out);
  std::fflush(out);
  primitives::wipe(data);
  return write_failure(out, errno);
}

}  // namespace shop
