// The installation engine (steps.h) as it installs into the web server
// that runs on this machine.
//
// A run is all or nothing. Before the first write the product's server
// configuration is saved, and an installation journal
// (install_journal.h) is begun in the installation directory, which
// refuses a directory that an account other than root could change.
// Everything the run then creates or replaces is noted first: the archive's
// entries, the program in the cgi-bin, the shops' configurations. The tables
// that a shop makes in a database directory unpacked anew by the run (when
// it takes its password) are removed with it. The unpacking keeps what the
// merchant owns (kKeptOnUpgrade). Success commits the journal; abandon rolls
// it back and puts the server's configuration back, so that a failed or
// cancelled run leaves the server and the live shop as they were. Choosing
// another installation directory rolls back what the run did in the first.
//
// Paths are POSIX: the unpacked program is install_dir + "/cgi/shop", the
// copy cgi-bin + "/shop", the program request URL cgi URL + "/shop". An
// unpacking is complete when every entry of the archive was written.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/engine/install_journal.h"
#include "installer/engine/steps.h"
#include "installer/package/package_archive.h"
#include "installer/port/event_loop.h"
#include "installer/port/setup_library.h"
#include "installer/probes/probe_wait.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

// What a second run leaves as the merchant has it: the databases, the
// merchant's catalogue and the shops' configurations (whose two lines the
// run rewrites).
inline const std::vector<std::string> kKeptOnUpgrade = {"*/db/*", "*/items.dbf", "*/config/shop.conf"};

class Installation final : public Steps {
 public:
  // `loop` carries the network waits; `setup` holds setup.so's entry points.
  Installation(port::EventLoop& loop, port::SetupEntryPoints setup, StatusSink status,
               double probe_wait_seconds = probes::kDefaultProbeWaitSeconds);
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  ~Installation() override;

  ServerFound find_server(const Plan& plan) override;
  AliasesRead read_aliases() override;
  StepOutcome unpack_only(const Plan& plan) override;
  PackageInstalled install_package(Plan& plan) override;
  ProgramInstalled install_program(Plan& plan) override;
  StepOutcome finish(const Plan& plan) override;
  std::optional<Message> abandon() override;
  ExtractOutcome unpack(const std::string& archive, const std::string& directory) override;

  // The server object find_server made; none for an unknown server.
  WebServer* server() const { return server_.get(); }

 private:
  std::optional<std::string> begin_run(const std::string& install_dir);
  std::optional<std::string> note_writes(const std::vector<std::string>& paths);
  void read_cgi_bins(PackageInstalled& outcome);

  port::EventLoop& loop_;
  port::SetupEntryPoints setup_;
  StatusSink status_;
  double probe_wait_seconds_;

  std::unique_ptr<WebServer> server_;
  // lighttpd and Apache httpd take on what is written at once, by a reload, and
  // are proven through their answers; the Windows server family only when the
  // administrator restarts it, as the finish page asks.
  bool server_reloads_ = false;
  std::string summary_;      // the report's text
  std::vector<Root> roots_;  // every root of the last alias reading
  bool aliases_read_ = false;
  std::string why_no_aliases_;  // the last alias reading's reason for finding nothing
  bool cgi_bins_read_ = false;
  std::vector<Root> cgi_bins_;
  std::string install_url_;     // where the installation directory is served
  std::string admin_password_;  // the plan's own, else made when the program is copied
  std::optional<ConfigSnapshot> config_before_;
  std::optional<InstallJournal> journal_;
  std::string journal_place_;
  std::set<std::string> databases_made_;  // the shops' database directories this run unpacked anew
  PackageArchive zip_;
};

}  // namespace installer::engine
