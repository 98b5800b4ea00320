// The files that already lie in a private directory (private_directory.h)
// made private too: each regular file directly in it keeps its owner's
// rights, `account` may read it and may write it only when it could before
// (a table the shop writes stays writable, the merchant's catalogue stays
// read-only), and the owning group and everybody else get nothing.
//
// Each file is opened without following a link and changed through that
// descriptor. Left as they are: entries that are not regular files, and a
// file with more than one name (a hard link may name a file elsewhere; the
// directory keeps other accounts away from it anyway). False when a file's
// rights cannot be read or set; files before it keep their new rights.
#pragma once
#include "installer/setup/account.h"

namespace installer::setup {

bool make_private_files(int directory_fd, const Account& account);

}  // namespace installer::setup
