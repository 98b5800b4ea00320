// Copying a file's bytes and its rights between open descriptors.
//
// `write_all` writes every byte of `bytes` to `fd`, going on after a short
// write or a signal.
// `copy_bytes` reads `from` from its current offset to its end and writes
// all of it to `to`. `copy_rights` gives `to` the permission bits, the access
// ACL and, when the program runs as root, the owner and group of `from`; an
// ACL that `to` inherited from its directory goes when `from` has none, so
// both end with the same rights. Both answer false on the first failure.
#pragma once
#include <string_view>

namespace installer::port {

bool write_all(int fd, std::string_view bytes);
bool copy_bytes(int from, int to);
bool copy_rights(int from, int to);

}  // namespace installer::port
