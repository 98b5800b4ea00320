// A directory that only its owner and one account may use: the shop's
// database directory, shared by root (who unpacks and maintains it) and the
// web server's account (which runs the shop).
//
// `make_private_directory` sets, on the open directory `directory_fd`, the
// access ACL and the default ACL (what is created inside inherits it) to
// exactly: the owner rwx, a named entry rwx for `uid`, the owning group
// nothing, the mask rwx, others nothing; when `uid` owns the directory, just
// the owner rwx and nothing for the group and others. Every other entry goes,
// whatever the umask, the mode or a default ACL inherited from the parent had
// put there, so no other account can list, read or write anything in it, and
// a file created inside (by the shop's account or by root) gives others
// nothing and the named account what the file's creation mode lets through.
// The default ACL is written first, through the descriptor's own entry in
// /proc/self/fd (which names exactly the open directory), then the access ACL
// on the descriptor; when the second write fails the old default ACL is put
// back. False when the ACLs cannot be read or written (a volume without them,
// no /proc, a directory of someone else).
#pragma once
#include <sys/types.h>

namespace installer::setup {

bool make_private_directory(int directory_fd, uid_t uid);

}  // namespace installer::setup
