// The wizard's real step operations: finding the web server, reading and
// writing its roots, unpacking the package, copying the program into the
// cgi-bin, and proving through the server that it runs.
//
// InstallSteps keeps the web server object that CheckServer creates for the
// server it identified (a second identification replaces it) and the archive
// component. Each step shows its messages with their icons and buttons, puts
// its status texts into the status bar, disables the wizard's buttons while
// it works and enables them on every way out that keeps the program running.
//
// Paths are POSIX: the unpacked program is InstallDir + "/cgi/shop", the copy
// CgiPath + "/shop", the program request CgiUrl + "/shop". An unpacking is
// complete when every entry of the archive was written (Extract result 0);
// Extract sets RequiredCount to the number of entries the archive lists, so
// the count the wizard compares with is the archive's own, never a fixed
// number. The rights go to the sample shops' database directories through
// setup.so's entry points; the report is sent only when an endpoint is
// configured. Successful ends call finish(0).
//
// A run is all or nothing. Before the first write the product's server
// configuration is saved, and an installation journal (steps/install_journal.h)
// is begun in the installation directory, which refuses a directory that a
// user other than root could change. Everything the run then creates or
// replaces is noted first: the archive's entries, the program in the cgi-bin,
// the shops' configurations. The tables that a shop makes in a database
// directory unpacked anew by the run (when it takes its password) are removed
// with it. The unpacking keeps what the merchant owns (kKeptOnUpgrade).
// Success commits the journal; Abandon rolls it back and puts the server's
// configuration back, so that a failed or cancelled run leaves the server and
// the live shop as they were. Choosing another installation directory rolls
// back what the run did in the first one.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/install_steps/install_options.h"
#include "installer/package/zip_master.h"
#include "installer/probes/server_verdict.h"
#include "installer/steps/install_journal.h"
#include "installer/webserver/web_server.h"
#include "installer/wizard/step_operations.h"

namespace installer::install_steps {

// What a second run leaves as the merchant has it: the databases, the
// merchant's catalogue and the shops' configurations (whose two lines the
// run rewrites).
inline const std::vector<std::string> kKeptOnUpgrade = {"*/db/*", "*/items.dbf", "*/config/shop.conf"};

class InstallSteps final : public wizard::StepOperations {
public:
    explicit InstallSteps(InstallOptions options) : options_(std::move(options)) {}

    void CheckServer(wizard::Wizard& wizard) override;
    void ReadAliases(wizard::Wizard& wizard) override;
    void InstallPackage(wizard::Wizard& wizard) override;
    void InstallCgi(wizard::Wizard& wizard) override;
    void VerifyInstallation(wizard::Wizard& wizard) override;
    int Extract(wizard::Wizard& wizard) override;
    void Abandon(wizard::Wizard& wizard) override;

    // The object CheckServer created; none for an unknown server.
    WebServer* server() const { return server_.get(); }

private:
    void ReadCgiInfo(wizard::Wizard& wizard);
    RootWrite CreateAlias(const std::string& url, const std::string& directory);
    RootWrite CreateCgiRoot(const std::string& url, const std::string& directory);
    void SendReport(wizard::Wizard& wizard) const;
    std::optional<std::string> BeginRun(const std::string& install_dir);
    std::optional<std::string> NoteWrites(const std::vector<std::string>& paths);

    InstallOptions options_;
    std::string admin_password_;  // the options' own, else made when the finish page is shown
    std::unique_ptr<WebServer> server_;
    // lighttpd and Apache httpd take on what is written at once, by a reload, and
    // are proven through their answers; the Windows server family only when the
    // administrator restarts it, as the finish page asks.
    bool server_reloads_ = false;
    std::optional<ConfigSnapshot> config_before_;
    std::optional<steps::InstallJournal> journal_;
    std::string journal_place_;
    std::set<std::string> databases_made_;  // the shops' database directories this run unpacked anew
    std::string install_url_;               // where the installation directory is served
    std::string why_not_found_;             // the last alias reading's reason for finding nothing
    ZipMaster zip_;
};

}  // namespace installer::install_steps
