// The run as a whole: its journal, its undoing and the bare unpacking.
#include "installer/engine/installation.h"

#include <fcntl.h>
#include <unistd.h>

#include "installer/engine/messages.h"
#include "installer/port/trusted_path.h"

namespace installer::engine {

namespace {

constexpr const char* kExtracting = "Extracting Velcora Tradewell..";

// What a shop makes in its database directory when it first runs a command:
// the tables and logs that taking its administrator password leaves.
constexpr const char* kShopFiles[] = {"user.dbf", "uval.dbf", "ord.dbf",    "oval.dbf",
                                      "info.dbf", "lockfile", "access_log", "error_log"};

// Removes what a shop made in a database directory (opened without following
// a link, since the web user may change what lies in it).
void remove_shop_files(const std::string& database_dir) {
  const port::TrustedOpen db = port::open_in_trusted_directory(database_dir, O_RDONLY | O_DIRECTORY);
  if (!db) return;
  for (const char* name : kShopFiles) ::unlinkat(db.fd.get(), name, 0);
}

}  // namespace

Installation::Installation(port::EventLoop& loop, port::SetupEntryPoints setup, StatusSink status,
                           double probe_wait_seconds)
    : loop_(loop), setup_(setup), status_(std::move(status)), probe_wait_seconds_(probe_wait_seconds) {
  if (!status_) status_ = [](std::string_view) {};
}

Installation::~Installation() = default;

std::optional<std::string> Installation::begin_run(const std::string& install_dir) {
  if (journal_ && journal_place_ == install_dir) return std::nullopt;
  if (journal_) {
    // Another directory was chosen after all: what went into the first one goes.
    journal_->rollback();
    journal_.reset();
  }
  JournalStart start = InstallJournal::begin(install_dir);
  if (!start.journal) return start.refusal;
  journal_.emplace(std::move(*start.journal));
  journal_place_ = install_dir;
  return std::nullopt;
}

std::optional<std::string> Installation::note_writes(const std::vector<std::string>& paths) {
  if (!journal_) return std::nullopt;  // nothing is written outside a journal's run
  for (const std::string& path : paths)
    if (auto refused = journal_->will_write(path)) return write_refused(path, *refused);
  return std::nullopt;
}

std::optional<Message> Installation::abandon() {
  std::optional<std::string> left;
  // A database directory this run made holds only what its shop made since; the journal removes it when empty.
  for (const std::string& db : databases_made_) remove_shop_files(db);
  databases_made_.clear();
  if (journal_) left = journal_->rollback();
  journal_.reset();
  if (config_before_ && server_ != nullptr) {
    const RootWrite restored = server_->restore_config(*config_before_);
    if (!restored.written || (server_reloads_ && !restored.reloaded))
      left = (left ? *left + "\n\r" : std::string()) + restored.note;
  }
  config_before_.reset();
  if (!left) return std::nullopt;
  return Message{not_undone(*left), MessageKind::error_ok};
}

ExtractOutcome Installation::unpack(const std::string& archive, const std::string& directory) {
  status_(kExtracting);
  return installer::extract_package(zip_, archive, directory, kKeptOnUpgrade);
}

}  // namespace installer::engine
