// The installation engine: carries out a plan (plan.h) step by step and
// reports each step as a value (outcome.h). No window: the wizard and the
// unattended run are two ways to build the plan and show the reports.
//
// The steps, in the order a run takes them; each reads the part of the plan
// its page settled, and the status texts it sets go to `status` as they come
// (an empty text clears the status):
//   find_server      host and port: the name must reach this machine, the
//                    server there says who it is; the verdict, and the web
//                    server object for a server the installer knows.
//   read_aliases     the server's roots for the shop's files.
//   unpack_only      an unknown server's plan: the package unpacked into
//                    extract_dir, the report sent; the run is over.
//   install_package  the alias (a new one written and reloaded), then the
//                    package unpacked into the installation directory; the
//                    server's cgi-bins and its account for the next page.
//   install_program  the cgi-bin (a new one written and reloaded) and the
//                    web user checked, the program copied into it; the
//                    administrator password chosen.
//   finish           the program asked through the server, the sample
//                    shops' configurations pointed at it, the web user's
//                    rights, the shops secured; the run is committed, the
//                    report sent; the run is over.
//   abandon          the run ends without success: what it wrote is undone.
// A step may be repeated after a failure, or after going back; a step's
// failure names the page to go back to.
//
// A run is all or nothing. Before the first write the product's server
// configuration is saved, and an installation journal
// (steps/install_journal.h) is begun in the installation directory, which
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
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "installer/engine/outcome.h"
#include "installer/engine/plan.h"
#include "installer/package/extract.h"
#include "installer/package/zip_master.h"
#include "installer/port/event_loop.h"
#include "installer/port/setup_library.h"
#include "installer/probes/probe_wait.h"
#include "installer/steps/install_journal.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

// What a second run leaves as the merchant has it: the databases, the
// merchant's catalogue and the shops' configurations (whose two lines the
// run rewrites).
inline const std::vector<std::string> kKeptOnUpgrade = {"*/db/*", "*/items.dbf", "*/config/shop.conf"};

// The unpacking's own results (installer/package/extract.h).
enum UnpackResult { kUnpacked = 0, kTargetNotWritable = 1, kTargetMissing = 2, kUnpackFailed = 3 };

using StatusSink = std::function<void(std::string_view text)>;

class Installation {
public:
    // `loop` carries the network waits; `setup` holds setup.so's entry points.
    Installation(port::EventLoop& loop, port::SetupEntryPoints setup, StatusSink status,
                 double probe_wait_seconds = probes::kDefaultProbeWaitSeconds);
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
    ~Installation();

    ServerFound find_server(const Plan& plan);
    AliasesRead read_aliases();
    StepOutcome unpack_only(const Plan& plan);
    PackageInstalled install_package(Plan& plan);
    ProgramInstalled install_program(Plan& plan);
    StepOutcome finish(const Plan& plan);
    // What could not be undone, when something could not.
    std::optional<Message> abandon();

    // The package unpacked into `directory`, nothing else; `result` is one of
    // UnpackResult. archive_entries() is the number of entries the archive
    // unpacked last lists.
    ExtractOutcome unpack(const std::string& archive, const std::string& directory);
    int archive_entries() const { return static_cast<int>(zip_.entries().size()); }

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
    std::string summary_;                   // the report's text
    std::vector<Root> roots_;               // every root of the last alias reading
    bool aliases_read_ = false;
    std::string why_no_aliases_;            // the last alias reading's reason for finding nothing
    bool cgi_bins_read_ = false;
    std::vector<Root> cgi_bins_;
    std::string install_url_;               // where the installation directory is served
    std::string admin_password_;            // the plan's own, else made when the program is copied
    std::optional<ConfigSnapshot> config_before_;
    std::optional<steps::InstallJournal> journal_;
    std::string journal_place_;
    std::set<std::string> databases_made_;  // the shops' database directories this run unpacked anew
    ZipMaster zip_;
};

}  // namespace installer::engine
