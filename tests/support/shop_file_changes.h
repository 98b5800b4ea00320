// The file changes of one run of shop as strace lists them, and the order
// that the durability promise of the shop database needs them in.
//
// `kFileChangeTrace` are the strace options that list them: writes, syncs,
// renames and removals, with the paths behind descriptors (-y) and every
// byte in hexadecimal (-xx), which `file_changes` reads back: each change
// names its file by the last component of the path, the database directory
// by "." (what lies in it is all that the promise is about).
//
// `broken_promises` gives, in words, each place where the changes break the
// promise; none for a run that keeps it. `counts` are the record counts of
// the tables as the run found them. The rules:
//  - rows before header: rows written to a table reach the disk (fsync)
//    before a header of that table is written;
//  - counts: a header that changes a table's count reaches the disk before
//    another table's header is written, before a rename or removal, and
//    before the answer;
//  - rows before answer: every row written reaches the disk before the
//    answer;
//  - renames: a file reaches the disk before it is renamed, and the rename
//    reaches it (fsync of the directory) before a table is written and
//    before the answer;
//  - the journal "undo": the rows written while it stands, and changed
//    counts, reach the disk before it is removed, and its removal reaches
//    the disk (fsync of the directory) before a table is written and before
//    the answer (other removals promise nothing).
// The answer is the write of "Ok" to standard output.
#pragma once
#include <map>
#include <string>
#include <vector>

extern const std::vector<std::string> kFileChangeTrace;

struct FileChange {
  enum Kind { kHeader, kRows, kOtherWrite, kSync, kRename, kRemove, kAnswer } kind;
  std::string file;          // "." for the database directory; the new name of a rename
  std::string renamed_from;  // a rename's old name
  int count = -1;            // a header's record count
  std::string line;          // the trace line, for messages
};

std::vector<FileChange> file_changes(const std::string& trace);
std::vector<std::string> broken_promises(const std::vector<FileChange>& changes, std::map<std::string, int> counts);
// The record count in the header of the table file at `path`.
int stored_count(const std::string& path);
