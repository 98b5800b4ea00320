// An installation's journal: what a run creates or replaces on the disk is
// noted before it happens, so that a run that fails can be undone whole and
// one that succeeds leaves nothing of the journal behind.
//
// `InstallJournal::begin(place)` opens `place` (the installation directory;
// every component must pass installer/port/trusted_path.h) and makes the
// journal's directory "<place>/.tradewell-journal", mode 0700. A journal
// left there by a run that ended without commit or rollback (a crash, a
// power cut) is rolled back first, from its list, so the disk is as it was
// before that run; when that fails nothing starts.
//
// `will_write(path)` comes before the run creates or replaces `path`; a path
// that ends in "/" names a directory. Every missing directory on the way is
// noted as one the run creates, and so is a missing file or directory. An
// existing file or symbolic link is copied into the journal with its owner,
// mode and access ACL (a link as a link); an existing directory needs
// nothing. A path noted before is not noted again, so the first copy stays.
// The note is on the disk (synced) before the call returns. The directory
// the entry lies in may be one that another account can write (a database
// directory the web user shares): the journal works in it only through its
// descriptor and never follows a link there. Refused, with the reason: a path
// whose existing directories above that one do not pass the trusted walk, or
// whose own directory is a link, a path in the journal itself, a directory where a file is announced or the
// other way round, anything that is neither, and a path holding a line feed.
// `will_write(directory, relative)` is the same for directory + "/" +
// relative (an archive entry's name).
//
// `rollback()` takes the notes newest first: what the run created is removed
// (a directory only when empty: what someone else put in it stays), and each
// kept copy is put back under its name, renamed into place, whatever the run
// left there (a file half written included); a program running from the
// replaced file keeps running. Each entry's directory is reached again the
// same way. When everything was put back the journal's directory goes; when not,
// it stays with the copies that could not be put back, and the answer names
// them. `commit()` drops the kept copies and the journal's directory. After
// either, no more notes are taken. A journal destroyed without either rolls
// back. Paths are in the program's notation ("\" counts as "/").
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "installer/port/file_descriptor.h"

namespace installer::engine {

constexpr const char* kJournalDirectory = ".tradewell-journal";

struct JournalStart;

class InstallJournal {
 public:
  static JournalStart begin(std::string_view place);

  InstallJournal(InstallJournal&& other) noexcept;
  InstallJournal& operator=(InstallJournal&&) = delete;
  InstallJournal(const InstallJournal&) = delete;
  ~InstallJournal();

  // Why the write cannot be noted; nothing when it was.
  std::optional<std::string> will_write(std::string_view path);
  std::optional<std::string> will_write(std::string_view directory, std::string_view relative);
  // What could not be undone or dropped; nothing when all went.
  std::optional<std::string> rollback();
  std::optional<std::string> commit();

  const std::string& directory() const { return journal_path_; }

 private:
  struct Note {
    char kind;         // 'F' file or link created, 'D' directory created, 'K' kept copy
    std::string path;  // as walked
    std::string copy;  // the kept copy's name in the journal
  };

  InstallJournal(port::FileDescriptor place, port::FileDescriptor journal, std::string journal_path,
                 std::vector<Note> notes);
  static std::optional<std::string> roll_back_left_over(int place_fd, const std::string& journal_path);
  std::optional<std::string> note_path(const std::string& path, bool directory, std::string& walked);
  std::optional<std::string> keep(int parent_fd, const std::string& name, const std::string& walked);
  std::optional<std::string> add(Note note);
  std::optional<std::string> undo(const Note& note) const;
  bool restore(int parent_fd, const std::string& name, const Note& note) const;
  std::optional<std::string> remove_journal();

  port::FileDescriptor place_;
  port::FileDescriptor journal_;
  std::string journal_path_;
  port::FileDescriptor list_;
  std::vector<Note> notes_;
  std::set<std::string> noted_;
  bool finished_ = false;
};

struct JournalStart {
  std::optional<InstallJournal> journal;
  std::string refusal;  // why there is none
};

}  // namespace installer::engine
