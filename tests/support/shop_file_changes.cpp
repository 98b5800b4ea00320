/*
 * Turns an strace listing of one shop run into FileChange records and checks their order against
 * the durability rules. file_changes matches each successful call line and decodes the hex-escaped
 * buffers and descriptor paths. It sorts writes by file and first bytes into headers, rows, other
 * writes and the "Ok" answer, and also records syncs, renames and unlinks. broken_promises walks
 * those records in trace order, keeping per-file maps of what was written but not yet synced, and
 * reports each break as a message. stored_count reads a table's count the way a header write is
 * read.
 */
#include "tests/support/shop_file_changes.h"

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/scratch_dir.h"

// Quiet output, descriptor paths (-y), every buffer byte as an escape (-xx), up to 4096 bytes of
// each buffer (-s), and only the calls that change files or directories; file_changes depends on
// the -y and -xx forms.
const std::vector<std::string> kFileChangeTrace = {
    "-qq",
    "-y",
    "-xx",
    "-s",
    "4096",
    "-e",
    "trace=write,pwrite64,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat"};

namespace {

// The bytes of a text that strace wrote with -xx: "\x41\x42" and so on.
std::string unhex(const std::string& escaped) {
  // Each 4-character group, "\x" plus two hex digits, yields one byte; reading stops at the first
  // position that does not start such a group, so text without escapes yields "".
  std::string bytes;
  for (std::size_t at = 0; at + 4 <= escaped.size() && escaped.compare(at, 2, "\\x") == 0; at += 4)
    bytes += static_cast<char>(std::stoi(escaped.substr(at + 2, 2), nullptr, 16));
  return bytes;
}

std::string last_component(const std::string& path) {
  // Queries the filesystem as it is at the time of the call, so the directory behind an fsync
  // descriptor becomes "." rather than its name.
  if (std::filesystem::is_directory(path)) return ".";
  return std::filesystem::path(path).filename().string();
}

// Reads four bytes from `at`, lowest first, so 0x10 0x27 0x00 0x00 gives 10000; the top byte is
// widened to unsigned before the 24-bit shift.
int little_endian_32(const std::string& bytes, std::size_t at) {
  return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                          static_cast<unsigned char>(bytes[at + 2]) << 16 |
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

std::vector<std::string> quoted_texts(const std::string& line) {
  // Matches quoted arguments made only of escapes, which is how -xx prints every string; a
  // descriptor's path sits in angle brackets and is not matched.
  static const std::regex quoted("\"((?:\\\\x[0-9a-f]{2})*)\"");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it)
    texts.push_back(unhex((*it)[1]));
  return texts;
}

bool is_table(const std::string& file) { return file.ends_with(".dbf"); }
bool is_temporary(const std::string& file) { return file.starts_with("~"); }

}  // namespace

std::vector<FileChange> file_changes(const std::string& trace) {
  // The result group lets failed calls (negative results) be skipped; lines without "= n", such as
  // exit notes, do not match at all.
  static const std::regex call(R"(^(\w+)\((.*)\)\s+= (-?\d+))");
  static const std::regex descriptor(R"(^(\d+)<((?:\\x[0-9a-f]{2})*)>)");
  // The last numeric argument, which for write is the byte count.
  static const std::regex written(R"(, (\d+)$)");
  std::vector<FileChange> changes;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch parts;
    if (!std::regex_search(line, parts, call) || std::stol(parts[3]) < 0) continue;
    const std::string name = parts[1];
    const std::string arguments = parts[2];
    std::smatch fd;
    const bool on_descriptor = std::regex_search(arguments, fd, descriptor);
    // Every change starts as an other write with no count, and it keeps its trace line for
    // messages.
    FileChange change{FileChange::kOtherWrite, "", "", -1, line};
    if ((name == "write" || name == "pwrite64") && on_descriptor) {
      const std::vector<std::string> texts = quoted_texts(arguments);
      const std::string bytes = texts.empty() ? "" : texts[0];
      std::smatch length;
      std::regex_search(arguments, length, written);
      // Descriptor 1 is standard output: only a write holding "Ok\r\n" counts, as the answer, and
      // any other output is dropped.
      if (fd[1] == "1") {
        if (bytes.find("Ok\r\n") == std::string::npos) continue;
        change.kind = FileChange::kAnswer;
      } else {
        change.file = last_component(unhex(fd[2]));
        // A header is a write to a .dbf file of exactly 32 bytes by the last argument, with at
        // least 8 bytes shown and a first byte of 0x03; its record count comes from bytes 4 to 7.
        if (is_table(change.file) && bytes.size() >= 8 && bytes[0] == 0x03 && length[1] == "32") {
          change.kind = FileChange::kHeader;
          change.count = little_endian_32(bytes, 4);
        } else if (is_table(change.file) && !bytes.empty() && (bytes[0] == ' ' || bytes[0] == '*')) {
          change.kind = FileChange::kRows;
        }
      }
    } else if ((name == "fsync" || name == "fdatasync") && on_descriptor) {
      change.kind = FileChange::kSync;
      change.file = last_component(unhex(fd[2]));
    } else if (name.starts_with("rename")) {
      const std::vector<std::string> texts = quoted_texts(arguments);
      if (texts.size() < 2) continue;
      change.kind = FileChange::kRename;
      change.renamed_from = std::filesystem::path(texts[0]).filename().string();
      change.file = std::filesystem::path(texts[1]).filename().string();
    } else if (name.starts_with("unlink")) {
      const std::vector<std::string> texts = quoted_texts(arguments);
      if (texts.empty()) continue;
      change.kind = FileChange::kRemove;
      change.file = std::filesystem::path(texts[0]).filename().string();
    } else {
      // Writes and syncs whose arguments do not open with a -y descriptor are dropped here, along
      // with any other call.
      continue;
    }
    changes.push_back(change);
  }
  return changes;
}

// counts is taken by value and updated as headers pass, so the caller's map is left unchanged.
std::vector<std::string> broken_promises(const std::vector<FileChange>& changes, std::map<std::string, int> counts) {
  std::vector<std::string> broken;
  std::map<std::string, std::string> unsynced_rows;    // table -> the row write not yet on the disk
  std::map<std::string, std::string> unsynced_writes;  // file -> any write not yet on the disk
  std::map<std::string, std::string> unsynced_counts;  // table -> the header whose new count is not on the disk
  std::string unsynced_entry;                          // a rename or removal not yet on the disk
  bool answered = false;
  // Reports every table with a changed count still unsynced except `except`, so a table's own next
  // header does not report its earlier one.
  auto require_counts_on_disk = [&](const std::string& before, const std::string& except = "") {
    for (const auto& [table, header] : unsynced_counts)
      if (table != except) broken.push_back("count of " + table + " not on the disk before " + before + ": " + header);
  };
  for (const FileChange& change : changes) {
    switch (change.kind) {
      case FileChange::kHeader:
        // Example: with counts {"ord.dbf": 3}, a row write to ord.dbf and then its header with
        // count 4, with no fsync between, reports the rows here. The header then enters
        // unsynced_counts, and a user.dbf header before that fsync reports "count of ord.dbf ...".
        if (unsynced_rows.contains(change.file))
          broken.push_back("rows of " + change.file + " not on the disk before its header: " + change.line);
        require_counts_on_disk(change.line, change.file);
        // Only a changed count, or a table not seen before, must reach the disk; a header
        // repeating the known count is just an unsynced write.
        if (!counts.contains(change.file) || counts[change.file] != change.count) {
          unsynced_counts[change.file] = change.line;
          counts[change.file] = change.count;
        }
        [[fallthrough]];
      case FileChange::kRows:
        // The kind test keeps a header, which arrives here by fallthrough, out of unsynced_rows.
        if (change.kind == FileChange::kRows) unsynced_rows[change.file] = change.line;
        // Files whose names start with "~" are exempt, so writing such a table before the
        // directory sync breaks nothing.
        if (!unsynced_entry.empty() && is_table(change.file) && !is_temporary(change.file))
          broken.push_back("directory not on the disk before " + change.line + " after " + unsynced_entry);
        [[fallthrough]];
      case FileChange::kOtherWrite:
        unsynced_writes[change.file] = change.line;
        break;
      case FileChange::kSync:
        // A sync clears only its own file's pending entries; a directory sync (".") also settles
        // the pending rename or removal.
        unsynced_rows.erase(change.file);
        unsynced_writes.erase(change.file);
        unsynced_counts.erase(change.file);
        if (change.file == ".") unsynced_entry.clear();
        break;
      case FileChange::kRename:
        if (unsynced_writes.contains(change.renamed_from))
          broken.push_back(change.renamed_from +
                           " not on the disk before its rename: " + unsynced_writes[change.renamed_from]);
        require_counts_on_disk(change.line);
        // The new name takes over the old name's known count, so its next header is compared with
        // that count.
        if (counts.contains(change.renamed_from)) counts[change.file] = counts[change.renamed_from];
        // Only the latest rename or removal is kept, and one directory sync settles it.
        unsynced_entry = change.line;
        break;
      case FileChange::kRemove:
        if (change.file != "undo") break;  // probes and temporaries: nothing hangs on their removal
        for (const auto& [table, row] : unsynced_rows)
          broken.push_back("rows of " + table + " not on the disk before the journal is removed: " + row);
        require_counts_on_disk(change.line);
        unsynced_entry = change.line;
        break;
      case FileChange::kAnswer:
        answered = true;
        for (const auto& [table, row] : unsynced_rows)
          broken.push_back("rows of " + table + " not on the disk before the answer: " + row);
        require_counts_on_disk("the answer");
        if (!unsynced_entry.empty()) broken.push_back("directory not on the disk before the answer: " + unsynced_entry);
        break;
    }
  }
  if (!answered) broken.push_back("no answer \"Ok\" in the trace");
  return broken;
}

int stored_count(const std::string& path) {
  const std::string header = read_file(path);
  return header.size() >= 8 ? little_endian_32(header, 4) : -1;
}
