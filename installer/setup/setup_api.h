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
// AddSecurity(directory, user, mask): nonzero when `user` was granted read,
//   write and execute on `directory` by a POSIX access control list entry,
//   both for the directory itself and as the default for what is created in
//   it. The mask 0xE0000000 (generic read, write and execute) is the only
//   one accepted. The group-class mask entry is widened just enough for the
//   new entry, and every other entry keeps the rights it had in effect. The
//   user must already be able to reach the directory: when one of its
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
