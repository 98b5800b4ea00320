// Giving the web server's account its rights on the sample shops' databases,
// through the entry points of setup.so.
//
// `set_permissions` first asks FATCheck about the first sample shop's
// database directory, where the rights would be set. A volume without
// access control lists gets no grant, and the answer is true; where it still
// keeps owners and modes (a network file system mounted without ACLs), each
// database directory is handed to the web user, mode 0700, so that no other
// account reaches the tables (on a FAT volume this cannot be done, and is
// not tried twice). Otherwise AddSecurity with the mask 0xE0000000 for
// "sample/db" and, only when that succeeded, for "dbfsample/db". True when
// both were granted.
#pragma once
#include <string_view>

#include "installer/port/setup_library.h"

namespace installer::engine {

constexpr unsigned kGenericReadWriteExecute = 0xE0000000u;

bool set_permissions(const port::SetupEntryPoints& setup, std::string_view install_dir, std::string_view web_user);

}  // namespace installer::engine
