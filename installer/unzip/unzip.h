// unzip.so: the extraction library that the installer links at load time.
//
// One C entry point, `unzip_extract`, takes the address of a call record and
// returns the number of archive entries that are in place: a regular file
// counts when its bytes were inflated, matched their CRC-32 and were renamed
// into place; a directory entry counts when the directory exists afterwards;
// an entry kept as it stands (keep patterns, below) counts too. Entries are
// taken from the archive's central directory, so entries whose sizes follow
// their data (a data descriptor) work.
//
// Call record, in this order ("true" is -1, "false" 0; fields that hold an
// address are pointer-sized, the others 32-bit):
//   window (address, unused), caller (address, handed back in every progress
//   record), version (must be 110), callback, trace, one unused field, four
//   unused flags, one flag (-1), verbose, update, freshen, directories
//   (keep the entries' directory names; false writes every file directly
//   into the target and skips directory entries), overwrite (false keeps an
//   existing file and does not count it), file pattern count, archive
//   name, structure check (must be 7), file patterns (address of an
//   array of that many texts; an entry is extracted when its name matches one
//   of them as a shell pattern, or always when the count is 0), keep pattern
//   count, keep patterns (an entry whose name matches one of them is written
//   only where nothing stands yet: when something is at its place, or on the
//   way there, it is left as it is and counted as in place; this is how an
//   upgrade keeps the merchant's data).
// The target is the working directory. update and freshen are not offered:
// a call that sets either writes nothing and returns 0, as does a call with a
// wrong version or structure check.
//
// Archives are not trusted to be what they declare. An entry is stopped as
// soon as its output would pass its declared size (message, error code 3).
// The declared sizes of all entries together may be at most
// kUnzipMaxExpansion times the archive's own size plus kUnzipExpansionSlack
// bytes, or nothing is written (error code 5): a real package compresses far
// less than that, a deflate bomb far more. Entries that overlap one another
// are a damaged archive (see zip_layout.h). Modes from the archive never give
// group or others write, nor set-user-id, set-group-id or sticky: the mode
// of everything written is the archive's without 07022, or, where the
// archive gives none, 0644 for a file and 0755 for a directory less the
// umask.
//
// Progress record handed to the callback: window (address), caller
// (address), two unused fields, action, error code, size, then a
// zero-terminated text. Actions: 1 an entry starts (size: its uncompressed
// size, text: its name), 2 progress (size: bytes written so far), 3 the
// entry ended, 4 a message (error code nonzero, text: what failed). The
// callback answers 0 to go on and -1 to cancel: the entry in hand is dropped
// and the call returns what it wrote until then.
//
// Nothing is written outside the target: names that are absolute, hold a
// ".." component, a backslash or a NUL byte, symbolic-link entries, and paths
// that would pass through an existing symbolic link (or a file where a
// directory belongs) are refused with a message (error code 2) and not
// counted. A file is first written under a unique hidden name beside its
// final place, so an entry that fails (a CRC mismatch, a full disk) leaves
// the file that was there whole.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kUnzipVersion = 110,
  kUnzipStructureCheck = 7,
  kUnzipTrue = -1,
  kUnzipFalse = 0,
  kUnzipCancel = -1,
};

enum UnzipAction {
  kUnzipEntryStarts = 1,
  kUnzipEntryProgress = 2,
  kUnzipEntryEnds = 3,
  kUnzipMessage = 4,
};

// Error codes of action 4.
enum UnzipError {
  kUnzipArchiveUnreadable = 1,  // missing, or its central directory damaged
  kUnzipNameRefused = 2,        // would write outside the target
  kUnzipDataBad = 3,            // unknown method, damaged data, CRC mismatch
  kUnzipWriteFailed = 4,        // the target refused a directory or file
  kUnzipTooLarge = 5,           // the declared sizes pass the bound above
};

enum {
  kUnzipMaxExpansion = 100,
  kUnzipExpansionSlack = 16 * 1024 * 1024,
};

enum { kUnzipTextSize = 1024 };

typedef struct UnzipProgress {
  void* window;
  void* caller;
  int32_t unused1;
  int32_t unused2;
  int32_t action;
  int32_t error_code;
  int32_t size;
  char text[kUnzipTextSize];
} UnzipProgress;

typedef int32_t (*UnzipCallback)(const UnzipProgress* progress);

typedef struct UnzipCall {
  void* window;
  void* caller;
  int32_t version;
  UnzipCallback callback;
  int32_t trace;
  int32_t unused;
  int32_t flags[4];
  int32_t flag;
  int32_t verbose;
  int32_t update;
  int32_t freshen;
  int32_t directories;
  int32_t overwrite;
  int32_t pattern_count;
  const char* archive_name;
  int32_t structure_check;
  const char* const* patterns;
  int32_t keep_count;
  const char* const* keep_patterns;
} UnzipCall;

__attribute__((visibility("default"))) int32_t unzip_extract(const UnzipCall* call);

#ifdef __cplusplus
}
#endif
