// Copying a file's bytes and its rights between open descriptors.
//
// `copy_bytes` reads `from` from its current offset to its end and writes
// all of it to `to`. `copy_rights` gives `to` the permission bits, the access
// ACL and, when the program runs as root, the owner and group of `from`; an
// ACL that `to` inherited from its directory goes when `from` has none, so
// both end with the same rights. Both answer false on the first failure.
#pragma once

namespace installer::port {

bool copy_bytes(int from, int to);
bool copy_rights(int from, int to);

}  // namespace installer::port
