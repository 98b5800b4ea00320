// setup.so: the three entry points that the installer loads by name at run
// time to learn about the install directory's volume, the web server's
// account, and to give that account its rights.
//
// Every text is a zero-terminated string of at most 255 characters; a longer
// one, or a null pointer, is refused (the answer is 0). Nothing is cut.
//
// FATCheck(path): nonzero when the volume that holds `path` keeps no
//   per-user rights: a FAT-family file system (msdos, vfat, exfat), or one
//   that refuses access control lists. A path that does not exist yet is
//   judged by its nearest existing parent. 0 for a volume with rights, and 0
//   when the path cannot be examined at all (the rights step then fails
//   openly instead of being skipped).
// ValidUser(name): nonzero when an account of that name exists.
// AddSecurity(directory, user, mask): nonzero when `user` was given read,
//   write and execute on `directory` and everybody else was shut out of it:
//   its access ACL and its default ACL (inherited by what is created inside)
//   become exactly the owner rwx, a named entry rwx for `user`, the mask rwx,
//   the owning group and others nothing, whatever the mode, the umask or a
//   default ACL of the parent had put there. The regular files already in it
//   keep their owner's rights, become readable by `user` (writable where they
//   were) and give nobody else anything. The mask 0xE0000000 (generic read,
//   write and execute) is the only one accepted. The directory is reached
//   by a walk that refuses every component another account than root could
//   change (installer/port/trusted_path.h) and works on what that walk
//   opened, never on the name again; the directory itself must not be a
//   symbolic link and must belong to root, the running account or `user`.
//   The user must already be able to reach the directory: when one of its
//   parents refuses the user search (execute) permission, the answer is 0 and
//   nothing is changed, since the library never widens rights outside the
//   directory it is given. 0 as well for a missing account, a path that is
//   not a directory, and a volume that refuses access control lists.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define SETUP_EXPORT __attribute__((visibility("default")))

SETUP_EXPORT int FATCheck(const char* path);
SETUP_EXPORT int ValidUser(const char* name);
SETUP_EXPORT int AddSecurity(const char* directory, const char* user, unsigned int mask);

#ifdef __cplusplus
}
#endif

// The one access mask that AddSecurity accepts.
#define SETUP_GENERIC_READ_WRITE_EXECUTE 0xE0000000u
