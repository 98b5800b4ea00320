/*
 * Implements the journal over POSIX directory descriptors. begin makes the journal directory and
 * its append-only list. will_write resolves a path through note_path, and add writes and syncs
 * each note before the caller may touch the disk. keep copies an existing file or link into the
 * journal before its 'K' line is added. rollback replays the notes newest first through undo and
 * restore, then either removes the journal or rewrites the list to hold only the failures.
 */
#include "installer/engine/install_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "installer/engine/install_paths.h"
#include "installer/port/file_copy.h"
#include "installer/port/file_replacement.h"
#include "installer/port/trusted_path.h"
#include "os/durable.h"
#include "os/path.h"
#include "os/write_all.h"

namespace installer::engine {
namespace {

using port::FileDescriptor;
using port::TrustedOpen;

// The journal's list: one note a line, "<kind> <copy or -> <path>".
constexpr const char* kListName = "list";
// Failed notes are written here and then renamed over the list, so a crash mid-write leaves either
// the old list or the new one.
constexpr const char* kNewListName = "list.new";
// A kept copy is named keep-<note count at the time>, so the fourth note's copy is keep-3.
// roll_back_left_over accepts only copy names with this prefix and no "/".
constexpr const char* kCopyPrefix = "keep-";

struct PathParts {
  std::string parent;
  std::string name;
};

// Trailing slashes are dropped first, so "a/b/" gives {"a", "b"}. A name without a slash gets the
// parent ".", and "/x" gets the parent "/". For "/" the name comes out empty, which note_path
// treats as the root.
PathParts split(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string system_error() { return std::strerror(errno); }

// The directory a noted entry lies in. Only the directories above it must be
// ones that no other account can change: in it the journal works through
// this descriptor alone, creating exclusively, renaming and removing without
// following a link, so it may be one the web user shares (a database
// directory).
TrustedOpen entry_directory(const std::string& path) {
  return port::open_in_trusted_directory(path, O_RDONLY | O_DIRECTORY);
}

struct DirectoryClose {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Lists through a fresh descriptor for ".", because fdopendir takes over the descriptor it is
// given and closedir would otherwise close directory_fd. If fdopendir fails, the descriptor is
// still ours and is closed here. Any failure gives an empty list.
std::vector<std::string> names_in(int directory_fd) {
  std::vector<std::string> names;
  int listing_fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;
  std::unique_ptr<DIR, DirectoryClose> listing(::fdopendir(listing_fd));
  if (!listing) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

// Retries a read interrupted by a signal. Any other read error gives nullopt and leaves errno for
// the caller's message.
std::optional<std::string> read_all(int fd) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

// The journal's directory as this program made it: its own, closed to others.
FileDescriptor open_own_directory(int place_fd, std::string& refusal, const std::string& shown) {
  FileDescriptor journal(::openat(place_fd, kJournalDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!journal.valid() || ::fstat(journal.get(), &status) != 0) {
    refusal = shown + ": " + system_error();
    return FileDescriptor();
  }
  if (status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
    refusal = shown + " is not the installer's own (it belongs to another account or others may use it)";
    return FileDescriptor();
  }
  return journal;
}

// Created entries get "-" so that every line has exactly three fields. The path comes last and may
// hold spaces. will_write refuses line feeds, so a path cannot split a line.
std::string list_line(char kind, const std::string& copy, const std::string& path) {
  return std::string(1, kind) + " " + (copy.empty() ? "-" : copy) + " " + path + "\n";
}

}  // namespace

InstallJournal::InstallJournal(FileDescriptor place, FileDescriptor journal, std::string journal_path,
                               std::vector<Note> notes)
    : place_(std::move(place)),
      journal_(std::move(journal)),
      journal_path_(std::move(journal_path)),
      notes_(std::move(notes)) {
  for (const Note& note : notes_) noted_.insert(note.path);
}

InstallJournal::InstallJournal(InstallJournal&& other) noexcept
    : place_(std::move(other.place_)),
      journal_(std::move(other.journal_)),
      journal_path_(std::move(other.journal_path_)),
      list_(std::move(other.list_)),
      notes_(std::move(other.notes_)),
      noted_(std::move(other.noted_)),
      finished_(std::exchange(other.finished_, true)) {}

InstallJournal::~InstallJournal() {
  // The rollback's result is discarded here; only a caller who calls rollback itself sees the
  // failures.
  if (!finished_ && journal_.valid()) rollback();
}

JournalStart InstallJournal::begin(std::string_view place) {
  JournalStart start;
  std::optional<std::string> host = os::host_path(place);
  if (!host) {
    start.refusal = std::string(place) + ": the path is too long";
    return start;
  }
  TrustedOpen opened = port::open_trusted_directory(*host);
  if (!opened) {
    start.refusal = opened.refusal;
    return start;
  }
  const std::string journal_path = joined(opened.path, kJournalDirectory);
  // EEXIST means an earlier run left its journal. It must be rolled back, which removes it, before
  // the second mkdirat can succeed.
  if (::mkdirat(opened.fd.get(), kJournalDirectory, 0700) != 0) {
    if (errno != EEXIST) {
      start.refusal = journal_path + ": " + system_error();
      return start;
    }
    if (auto failed = roll_back_left_over(opened.fd.get(), journal_path)) {
      start.refusal =
          "An earlier installation did not finish, and what it changed could not all be put back "
          "from " +
          journal_path + ":\n" + *failed;
      return start;
    }
    if (::mkdirat(opened.fd.get(), kJournalDirectory, 0700) != 0) {
      start.refusal = journal_path + ": " + system_error();
      return start;
    }
  }
  // Ownership and mode are checked even for a directory just made. The list is created
  // exclusively, and both directories are synced so their new entries are on the disk.
  FileDescriptor journal = open_own_directory(opened.fd.get(), start.refusal, journal_path);
  FileDescriptor list;
  if (journal.valid())
    list.reset(
        ::openat(journal.get(), kListName, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!list.valid() || !os::sync_descriptor(journal.get()) || !os::sync_descriptor(opened.fd.get())) {
    // open_own_directory may already have set a more precise refusal; errno is used only
    // otherwise.
    if (start.refusal.empty()) start.refusal = journal_path + ": " + system_error();
    return start;
  }
  InstallJournal made(std::move(opened.fd), std::move(journal), journal_path, {});
  made.list_ = std::move(list);
  start.journal.emplace(std::move(made));
  return start;
}

// A list that cannot be opened reads as empty, so a journal that died before its first note is
// simply removed. The rollback runs through a temporary journal built from the parsed notes.
std::optional<std::string> InstallJournal::roll_back_left_over(int place_fd, const std::string& journal_path) {
  std::string refusal;
  FileDescriptor journal = open_own_directory(place_fd, refusal, journal_path);
  if (!journal.valid()) return refusal;
  FileDescriptor list(::openat(journal.get(), kListName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::optional<std::string> text = list.valid() ? read_all(list.get()) : std::string();
  if (!text) return journal_path + "/" + kListName + ": " + system_error();

  std::vector<Note> notes;
  // A line cut short by the end of that run is no note.
  for (std::string::size_type start = 0, end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text->substr(start, end - start);
    // A note looks like "K keep-3 /srv/shop/x": the kind at 0, a space at 1, the copy up to the
    // next space, and the path after it. Five characters, as in "F - /", is the shortest such
    // line.
    std::string::size_type space = line.find(' ', 2);
    if (line.size() < 5 || line[1] != ' ' || space == std::string::npos)
      return journal_path + "/" + kListName + " holds a line that is no note: " + line;
    Note note{line[0], line.substr(space + 1), line.substr(2, space - 2)};
    // Any line with an unknown kind, a bad copy name or a relative path stops the whole rollback
    // with a refusal instead of being acted on.
    bool kept = note.kind == 'K' && note.copy.starts_with(kCopyPrefix) && note.copy.find('/') == std::string::npos;
    bool made = (note.kind == 'F' || note.kind == 'D') && note.copy == "-";
    if ((!kept && !made) || !note.path.starts_with("/"))
      return journal_path + "/" + kListName + " holds a line that is no note: " + line;
    if (made) note.copy.clear();
    notes.push_back(std::move(note));
  }
  // A duplicate of the place descriptor, because the temporary journal closes its own when it is
  // destroyed and begin still uses place_fd.
  FileDescriptor place(::openat(place_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  InstallJournal left_over(std::move(place), std::move(journal), journal_path, std::move(notes));
  return left_over.rollback();
}

std::optional<std::string> InstallJournal::will_write(std::string_view path) {
  if (finished_ || !journal_.valid()) return std::string("the installation journal is closed");
  std::optional<std::string> host = os::host_path(path);
  if (!host) return std::string(path) + ": the path is too long";
  if (host->empty()) return std::string("an empty path names nothing");
  if (host->find('\n') != std::string::npos) return std::string("a path with a line feed cannot be noted");
  std::string walked;
  return note_path(*host, host->back() == '/', walked);
}

std::optional<std::string> InstallJournal::will_write(std::string_view directory, std::string_view relative) {
  return will_write(join_install_path(directory, relative));
}

// When the parent directory is missing, the parent is noted first as a directory the run creates.
// The list therefore holds parents before children, and the newest-first rollback removes children
// first. For example, "missing/deeper/file" notes D missing, D missing/deeper, then F
// missing/deeper/file. walked returns the path as resolved by the trusted open, and that is what
// the notes hold.
std::optional<std::string> InstallJournal::note_path(const std::string& path, bool directory, std::string& walked) {
  PathParts parts = split(path);
  if (parts.name.empty() || parts.name == "/") {
    walked = "/";
    return std::nullopt;
  }
  if (parts.name == "." || parts.name == "..") return path + " names no entry of a directory";
  TrustedOpen parent = entry_directory(parts.parent);
  if (!parent) {
    // Only a missing directory is walked further up; any other refusal from the trusted open is
    // returned as it is.
    if (parent.error != ENOENT) return parent.refusal;
    std::string parent_walked;
    if (auto refused = note_path(parts.parent, true, parent_walked)) return refused;
    walked = joined(parent_walked, parts.name);
    if (noted_.contains(walked)) return std::nullopt;
    return add({directory ? 'D' : 'F', walked, ""});
  }
  walked = joined(parent.path, parts.name);
  if (walked == journal_path_ || walked.starts_with(journal_path_ + "/"))
    return walked + " lies in the installation journal";
  // A path noted before keeps its first note, so rollback restores the copy taken before any
  // write.
  if (noted_.contains(walked)) return std::nullopt;
  struct stat status {};
  if (::fstatat(parent.fd.get(), parts.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return walked + ": " + system_error();
    return add({directory ? 'D' : 'F', walked, ""});
  }
  if (S_ISDIR(status.st_mode)) {
    if (!directory) return walked + " is a directory, not a file";
    // An existing directory needs no undo, so it is recorded only in noted_ and later calls stop
    // early.
    noted_.insert(walked);
    return std::nullopt;
  }
  if (directory) return walked + " is not a directory";
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return walked + " is neither a file nor a directory";
  return keep(parent.fd.get(), parts.name, walked);
}

// A link is recreated with the same target; readlinkat must return less than the buffer, since a
// full buffer may mean the target was cut short. A regular file is copied with its bytes and
// rights and then synced. The journal directory is synced too, so the copy's name is on the disk.
// errno is read before unlinkat removes a partial copy.
std::optional<std::string> InstallJournal::keep(int parent_fd, const std::string& name, const std::string& walked) {
  const std::string copy = kCopyPrefix + std::to_string(notes_.size());
  struct stat status {};
  bool kept = ::fstatat(parent_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (kept && S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(parent_fd, name.c_str(), target, sizeof target);
    kept =
        length > 0 && static_cast<std::size_t>(length) < sizeof target &&
        ::symlinkat(std::string(target, static_cast<std::size_t>(length)).c_str(), journal_.get(), copy.c_str()) == 0;
  } else if (kept) {
    FileDescriptor original(
        ::openat(parent_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    FileDescriptor kept_copy(
        ::openat(journal_.get(), copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    kept = original.valid() && kept_copy.valid() && port::copy_bytes(original.get(), kept_copy.get()) &&
           port::copy_rights(original.get(), kept_copy.get()) && os::sync_descriptor(kept_copy.get());
  }
  if (!kept || !os::sync_descriptor(journal_.get())) {
    std::string why = system_error();
    ::unlinkat(journal_.get(), copy.c_str(), 0);
    return "a copy of " + walked + " cannot be kept in " + journal_path_ + ": " + why;
  }
  return add({'K', walked, copy});
}

// The line is written and synced before the note counts in memory. A failed write records nothing
// in notes_ or noted_.
std::optional<std::string> InstallJournal::add(Note note) {
  if (!os::write_all(list_.get(), list_line(note.kind, note.copy, note.path)) || !os::sync_descriptor(list_.get()))
    return "the installation journal " + journal_path_ + " cannot be written: " + system_error();
  noted_.insert(note.path);
  notes_.push_back(std::move(note));
  return std::nullopt;
}

// finished_ is set first, so the destructor does not retry a failed rollback. not_undone is filled
// at its front, so it keeps the list's oldest-first order for the rewritten list.
std::optional<std::string> InstallJournal::rollback() {
  if (finished_ || !journal_.valid()) return std::nullopt;
  finished_ = true;
  std::vector<Note> not_undone;
  std::string failures;
  for (auto note = notes_.rbegin(); note != notes_.rend(); ++note) {
    if (auto failed = undo(*note)) {
      failures += (failures.empty() ? "" : "\n") + *failed;
      not_undone.insert(not_undone.begin(), *note);
    }
  }
  if (failures.empty()) return remove_journal();
  // What is left for a later run (or the administrator) is only what failed.
  std::string text;
  for (const Note& note : not_undone) text += list_line(note.kind, note.copy, note.path);
  // If writing or renaming fails, the old full list stays in place.
  FileDescriptor list(
      ::openat(journal_.get(), kNewListName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (list.valid() && os::write_all(list.get(), text) && os::sync_descriptor(list.get()))
    ::renameat(journal_.get(), kNewListName, journal_.get(), kListName);
  return failures;
}

std::optional<std::string> InstallJournal::commit() {
  if (finished_ || !journal_.valid()) return std::nullopt;
  finished_ = true;
  return remove_journal();
}

// A missing parent means a created entry is already gone, which counts as undone. For a kept copy
// it is a failure, since there is nowhere to put the copy back.
std::optional<std::string> InstallJournal::undo(const Note& note) const {
  PathParts parts = split(note.path);
  TrustedOpen parent = entry_directory(parts.parent);
  if (!parent) {
    if (parent.error == ENOENT && note.kind != 'K') return std::nullopt;
    return note.path + " cannot be put back: " + parent.refusal;
  }
  const int fd = parent.fd.get();
  const char* name = parts.name.c_str();
  switch (note.kind) {
    case 'F':
      // ENOENT counts as success, since the run may never have written what it announced.
      if (::unlinkat(fd, name, 0) == 0 || errno == ENOENT) return std::nullopt;
      break;
    // ENOTEMPTY and EEXIST are both accepted, since POSIX allows either for a directory that is
    // not empty.
    case 'D':
      // A directory that still holds something the run did not announce stays.
      if (::unlinkat(fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT || errno == ENOTEMPTY || errno == EEXIST)
        return std::nullopt;
      break;
    default:
      if (restore(fd, parts.name, note)) return std::nullopt;
      break;
  }
  return note.path + " cannot be put back: " + system_error();
}

// Renaming the copy over the name replaces whatever the run left there in one step. A process that
// still has the replaced file open keeps its old inode. On EXDEV the copy is recreated beside the
// name and renamed over it. The journal's copy is removed only after a success, so a failed
// restore leaves it in the journal.
bool InstallJournal::restore(int parent_fd, const std::string& name, const Note& note) const {
  if (::renameat(journal_.get(), note.copy.c_str(), parent_fd, name.c_str()) == 0)
    return os::sync_descriptor(parent_fd);
  if (errno != EXDEV) return false;
  // Another volume: the copy is copied back beside the name and renamed there.
  struct stat status {};
  if (::fstatat(journal_.get(), note.copy.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool restored = false;
  if (S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(journal_.get(), note.copy.c_str(), target, sizeof target);
    const std::string hidden = "." + name + ".tradewell-restored";
    ::unlinkat(parent_fd, hidden.c_str(), 0);
    restored =
        length > 0 && static_cast<std::size_t>(length) < sizeof target &&
        ::symlinkat(std::string(target, static_cast<std::size_t>(length)).c_str(), parent_fd, hidden.c_str()) == 0 &&
        ::renameat(parent_fd, hidden.c_str(), parent_fd, name.c_str()) == 0;
  } else {
    FileDescriptor kept(::openat(journal_.get(), note.copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::optional<port::FileReplacement> replacement = port::FileReplacement::begin(note.path, 0600);
    restored = kept.valid() && replacement && port::copy_rights(kept.get(), ::fileno(replacement->stream())) &&
               port::copy_bytes(kept.get(), ::fileno(replacement->stream())) && replacement->commit();
  }
  if (restored) ::unlinkat(journal_.get(), note.copy.c_str(), 0);
  return restored && os::sync_descriptor(parent_fd);
}

// Every entry is unlinked and both descriptors are closed before the directory is removed.
// Anything left inside makes the removal fail, and that failure is reported.
std::optional<std::string> InstallJournal::remove_journal() {
  for (const std::string& name : names_in(journal_.get())) ::unlinkat(journal_.get(), name.c_str(), 0);
  journal_.reset();
  list_.reset();
  if (::unlinkat(place_.get(), kJournalDirectory, AT_REMOVEDIR) != 0)
    return "the installation journal " + journal_path_ + " cannot be removed: " + system_error();
  os::sync_descriptor(place_.get());
  return std::nullopt;
}

}  // namespace installer::engine
