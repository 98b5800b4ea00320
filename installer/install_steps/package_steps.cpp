// The steps that install: InstallPackage, InstallCgi, VerifyInstallation and
// Extract, with the root writes and the report.
#include "installer/install_steps/install_steps.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/engine/admin_password.h"
#include "installer/engine/served_checks.h"
#include "installer/engine/shop_securing.h"
#include "installer/install_steps/trimmed.h"
#include "installer/package/extract.h"
#include "installer/port/directories.h"
#include "installer/port/trusted_path.h"
#include "installer/probes/program_probe.h"
#include "installer/steps/config_rewrite.h"
#include "installer/steps/messages.h"
#include "installer/steps/permissions.h"
#include "installer/steps/program_copy.h"
#include "installer/steps/report.h"
#include "installer/steps/step_checks.h"
#include "installer/wizard/wizard.h"
#include "shop/port/file.h"
#include "shop/port/system_facts.h"

namespace installer::install_steps {

namespace {

using wizard::kAliasPage;
using wizard::kCgiPage;
using wizard::kFinishPage;

constexpr const char* kExtracting = "Extracting Velcora Tradewell..";
constexpr const char* kExtracted = "Tradewell is extracted successfully";
constexpr const char* kCreatingCgiBin = "Creating cgi-bin..";
constexpr int kTargetNotWritable = 1;  // the unpacking's result for a target it may not write
constexpr const char* kSecuringShops = "Protecting the shops' databases..";

// What a shop makes in its database directory when it first runs a command:
// the tables and logs that taking its administrator password leaves.
constexpr const char* kShopFiles[] = {"user.dbf", "uval.dbf", "ord.dbf", "oval.dbf", "info.dbf",
                                      "lockfile", "access_log", "error_log"};

// The URL under which the installation directory is served: the alias URL,
// and below it the way from the alias directory to the installation directory.
std::string install_url(const std::string& alias_url, const std::string& alias_dir, const std::string& install_dir) {
    const std::string alias = trimmed(alias_url);
    // Falls back to the alias URL alone unless install_dir lies strictly below alias_dir. For
    // example, with alias "/shop" at "/srv/a", the install dir "/srv/a/x/y" gives
    // below_alias("/shop", "x/y"), while "/srv/a/" and "/srv/ab" give just "/shop".
    if (install_dir.size() <= alias_dir.size() + 1 || install_dir.compare(0, alias_dir.size(), alias_dir) != 0 ||
        install_dir[alias_dir.size()] != '/')
        return alias;
    return engine::below_alias(alias, install_dir.substr(alias_dir.size() + 1));
}

// Removes what a shop made in a database directory (opened without following
// a link, since the web user may change what lies in it).
void remove_shop_files(const std::string& database_dir) {
    const port::TrustedOpen db = port::open_in_trusted_directory(database_dir, O_RDONLY | O_DIRECTORY);
    // A failed open removes nothing.
    if (!db) return;
    // Each name is unlinked relative to the directory's descriptor, with flag 0, so only
    // non-directories go. A missing file fails just that call, and errors are not checked.
    for (const char* name : kShopFiles) ::unlinkat(db.fd.get(), name, 0);
}

// The server's roots as page 3's lists hold them, row by row.
std::vector<steps::ServerRoot> listed_roots(wizard::MainForm& m) {
    std::vector<steps::ServerRoot> roots;
    const auto& urls = m.cb_twins_url.items();
    const auto& directories = m.cb_twins_path.items();
    // Rows pair up by index; the extra rows of a longer list are dropped.
    for (std::size_t row = 0; row < urls.size() && row < directories.size(); ++row) {
        roots.push_back({urls[row], directories[row]});
    }
    return roots;
}

void check(forms::RadioButton& button) {
    if (!button.checked) button.click();
}

}  // namespace

RootWrite InstallSteps::CreateAlias(const std::string& url, const std::string& directory) {
    if (server_ == nullptr) return {};
    return server_->add_alias_root(url, directory);
}

RootWrite InstallSteps::CreateCgiRoot(const std::string& url, const std::string& directory) {
    // Without a server object, the cgi root is answered with fixed values instead of a server
    // write.
    if (server_ == nullptr) return {true, true, ""};
    return server_->add_cgi_root(url, directory);
}

std::optional<std::string> InstallSteps::BeginRun(const std::string& install_dir) {
    // A journal already begun for the same directory is reused, so running the step again does not
    // restart it.
    if (journal_ && journal_place_ == install_dir) return std::nullopt;
    if (journal_) {
        // Another directory was chosen after all: what went into the first one goes.
        journal_->rollback();
        journal_.reset();
    }
    steps::JournalStart start = steps::InstallJournal::begin(install_dir);
    // A refused begin leaves no journal, so later NoteWrites calls note nothing.
    if (!start.journal) return start.refusal;
    journal_.emplace(std::move(*start.journal));
    journal_place_ = install_dir;
    return std::nullopt;
}

std::optional<std::string> InstallSteps::NoteWrites(const std::vector<std::string>& paths) {
    if (!journal_) return std::nullopt;  // nothing is written outside a journal's run
    // The first path the journal refuses stops the loop, and the paths before it stay noted.
    for (const std::string& path : paths)
        if (auto refused = journal_->will_write(path)) return steps::write_refused(path, *refused);
    return std::nullopt;
}

void InstallSteps::Abandon(wizard::Wizard& wizard) {
    std::optional<std::string> left;
    // A database directory this run made holds only what its shop made since; the journal removes it when empty.
    for (const std::string& db : databases_made_) remove_shop_files(db);
    databases_made_.clear();
    if (journal_) left = journal_->rollback();
    journal_.reset();
    if (config_before_ && server_ != nullptr) {
        const RootWrite restored = server_->restore_config(*config_before_);
        // A restore counts as failed when it was not written, or when this server reloads and did
        // not. Its note is joined to the rollback's leftover text with "\n\r" in one box.
        if (!restored.written || (server_reloads_ && !restored.reloaded))
            left = (left ? *left + "\n\r" : std::string()) + restored.note;
    }
    // Every saved state is now cleared, so a second Abandon finds nothing to undo.
    config_before_.reset();
    if (left) wizard.error(steps::not_undone(*left), forms::ButtonSet::ok);
}

void InstallSteps::SendReport(wizard::Wizard& wizard) const {
    steps::send_report(options_.report, wizard.installer().Summary);
}

int InstallSteps::Extract(wizard::Wizard& wizard) {
    wizard::Installer& s = wizard.installer();
    wizard.status(kExtracting);
    wizard.butt_dis();
    const ExtractOutcome outcome = installer::Extract(zip_, s.ArchivePath, s.InstallDir, kKeptOnUpgrade);
    if (outcome.result == 0) {
        s.ExtractedCount = outcome.extracted_count;
        s.RequiredCount = static_cast<int>(zip_.entries().size());
    }
    return outcome.result;
}

void InstallSteps::InstallPackage(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    std::string alias_dir;
    // An existing alias takes the install directory from its own edit and the alias directory from
    // the list. A new alias is first checked against the listed roots.
    if (s.UseExistingAlias) {
        s.InstallDir = m.ed_tw_path.text();
        s.AliasUrl = m.cb_twins_url.text();
        alias_dir = m.cb_twins_path.text();
    } else {
        s.InstallDir = m.ed_twinst_newpath.text();
        s.AliasUrl = m.ed_twinst_newurl.text();
        if (auto refused = steps::check_new_alias(s.AliasUrl, s.InstallDir, listed_roots(m))) {
            wizard.error(*refused);
            s.Step = kAliasPage;
            return;
        }
    }
    if (s.InstallDir.empty()) {
        wizard.error(steps::kSelectExtractDirectory);
        s.Step = kAliasPage;
        return;
    }
    // For a new alias, alias_dir is empty and the install directory is passed as the alias
    // directory, so install_url gives the alias URL alone.
    install_url_ = install_url(s.AliasUrl, alias_dir.empty() ? s.InstallDir : alias_dir, s.InstallDir);
    // The journal is begun only for a directory that exists; a missing one is reported later, when
    // unpacking is tried.
    if (port::is_directory(s.InstallDir)) {
        if (auto refused = BeginRun(s.InstallDir)) {
            // A writable directory gets the journal's own reason for refusing, and an unwritable
            // one gets the unpacking's not-writable message.
            const bool writable = ::access(s.InstallDir.c_str(), W_OK) == 0;
            wizard.error(writable ? steps::install_dir_refused(*refused)
                                  : *steps::extract_failure(kTargetNotWritable, s.InstallDir));
            s.Step = kAliasPage;
            return;
        }
    }
    // The server configuration is saved once per run, before the first root write, and kept across
    // repeated attempts.
    if (!config_before_ && server_ != nullptr) config_before_ = server_->save_config();
    if (!s.UseExistingAlias) {
        const RootWrite alias = CreateAlias(s.AliasUrl, s.InstallDir);
        if (!alias.written) {
            wizard.backend().message_box(steps::cant_create_alias(alias.note), forms::Icon::information,
                                         forms::ButtonSet::ok);
            s.Step = kAliasPage;
            return;
        }
        // A server that reloads must take the new alias at once; otherwise the user goes back to
        // the alias page.
        if (server_reloads_ && !alias.reloaded) {
            wizard.error(steps::not_reloaded(alias.note));
            s.Step = kAliasPage;
            return;
        }
    }
    wizard.butt_dis();
    // A missing archive ends the run: Abandon undoes the journal and configuration changes made so
    // far, and the wizard exits as abandoned.
    if (!::port::file_exists(s.ArchivePath)) {
        wizard.error(steps::archive_missing(s.ArchivePath));
        Abandon(wizard);
        wizard.finish(wizard::kExitAbandoned);
        return;
    }
    wizard.status(kExtracting);
    std::optional<std::string> failure;
    if (!port::is_directory(s.InstallDir)) {
        failure = steps::directory_not_exists(s.InstallDir);
    } else if (!zip_.set_zip_filename(s.ArchivePath)) {
        // Sample database directories that do not exist yet are remembered as made by this run, so
        // Abandon can remove what their shops later put in them.
        for (const char* shop : {steps::kSampleShop, steps::kSecondSampleShop}) {
            const std::string db = steps::sample_database_dir(s.InstallDir, shop);
            if (!port::is_directory(db)) databases_made_.insert(db);
        }
        std::vector<std::string> entries;
        // Each archive entry is noted under the install directory before anything is written.
        for (const zip::Entry& entry : zip_.entries()) entries.push_back(s.InstallDir + "/" + entry.name);
        failure = NoteWrites(entries);
    }
    // Extract runs only when nothing failed before it; any failure text that extract_failure
    // returns sends the user back to the alias page.
    if (!failure) failure = steps::extract_failure(Extract(wizard), s.InstallDir);
    if (failure) {
        wizard.error(*failure);
        wizard.butt_en(true);
        s.Step = kAliasPage;
        return;
    }
    wizard.status(kExtracted);
    // The cgi lists are emptied before ReadCgiInfo, so rows from an earlier attempt do not remain.
    m.cb_url.set_items({});
    m.cb_path.set_items({});
    ReadCgiInfo(wizard);
    wizard.status("");
    m.pages[kAliasPage]->visible = false;
    check(m.rb_ex);
    m.p_cgi_ex.visible = s.RootsRead;
    m.p_cgi_new.visible = !s.RootsRead;
    m.pages[kCgiPage]->visible = true;
    wizard.butt_en(true);
}

void InstallSteps::InstallCgi(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    const std::string web_user = trimmed(m.ed_user.text());
    wizard.butt_dis();
    // Every refusal below goes through fail: a box (Cancel by default), the step set back to the
    // cgi page, and the buttons enabled again.
    const auto fail = [&](const std::string& text, forms::ButtonSet buttons = forms::ButtonSet::cancel) {
        wizard.error(text, buttons);
        s.Step = kCgiPage;
        wizard.butt_en(true);
    };
    // List values are taken as they are, while typed values are trimmed.
    if (s.RootsRead && s.UseExistingCgi) {
        s.CgiUrl = m.cb_url.text();
        s.CgiPath = m.cb_path.text();
    } else {
        s.CgiUrl = trimmed(m.ed_cgi_url.text());
        s.CgiPath = trimmed(m.ed_cgi_path.text());
    }
    if (!s.UseExistingCgi) {
        if (auto refused = steps::check_new_cgi(s.CgiUrl, s.CgiPath, s.RootsRead, listed_roots(m))) {
            fail(*refused);
            return;
        }
    }
    const auto valid_user = wizard.setup_api().valid_user;
    // On NT the web user must pass the setup API's valid_user; a missing entry point refuses every
    // user.
    if (s.IsNT && (valid_user == nullptr || valid_user(web_user.c_str()) == 0)) {
        fail(steps::user_not_found(web_user));
        return;
    }
    if (!port::is_directory(s.CgiPath)) {
        fail(steps::directory_not_exists(s.CgiPath));
        return;
    }
    if (auto unsafe = steps::check_safe_directory(s.CgiPath)) {
        fail(*unsafe);
        return;
    }
    if (!s.UseExistingCgi) {
        wizard.status(kCreatingCgiBin);
        const RootWrite cgi_bin = CreateCgiRoot(s.CgiUrl, s.CgiPath);
        s.CgiCreated = cgi_bin.written;
        wizard.status("");
        // A root that was written but not reloaded is reported before CgiCreated is looked at, so
        // the new option stays available.
        if (server_reloads_ && cgi_bin.written && !cgi_bin.reloaded) {
            fail(steps::not_reloaded(cgi_bin.note));
            return;
        }
        // A cgi-bin that could not be written disables the new option and forces the existing one,
        // leaving only the listed cgi-bins.
        if (!s.CgiCreated) {
            fail(steps::kCantCreateCgi, forms::ButtonSet::ok);
            m.rb_new.enabled = false;
            check(m.rb_ex);
            m.p_cgi_new.visible = false;
            m.p_cgi_ex.visible = true;
            return;
        }
    }
    if (!port::is_directory(s.CgiPath)) {
        fail(steps::directory_not_exists(s.CgiPath));
        return;
    }
    // The program's path is noted before the copy; a refused note is reported as a failed copy.
    if (NoteWrites({steps::installed_program(s.CgiPath)})) {
        fail(steps::program_copy_failed(s.CgiPath));
        return;
    }
    switch (steps::copy_file_checked(steps::unpacked_program(s.InstallDir), steps::installed_program(s.CgiPath))) {
        // A missing unpacked program sends the user back to the alias page, not the cgi page.
        case steps::kSourceMissing:
            wizard.error(steps::program_missing(s.InstallDir));
            s.Step = kAliasPage;
            m.pages[kCgiPage]->visible = false;
            m.pages[kAliasPage]->visible = true;
            wizard.butt_en(true);
            return;
        case steps::kCopyFailed:
            fail(steps::program_copy_failed(s.CgiPath));
            return;
        case steps::kCopied:
            break;
    }
    m.pages[kCgiPage]->visible = false;
    // The password is chosen once per run and then kept for later attempts: the options' own
    // first, otherwise a made one, otherwise empty.
    if (admin_password_.empty()) admin_password_ = options_.admin_password;
    if (admin_password_.empty()) admin_password_ = engine::make_admin_password().value_or("");
    // The finish text joins the server address for the install URL with the administrator password
    // note.
    m.finish_url.caption =
        steps::finish_address(trimmed(m.cb_cname.text()), trimmed(m.ed_port.text()), install_url_) + " " +
        steps::admin_password_note(admin_password_);
    m.pages[kFinishPage]->visible = true;
    wizard.butt_en(false);
}

void InstallSteps::VerifyInstallation(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    wizard.butt_dis();
    probes::CgiVerify verify(wizard.event_loop(), options_.probe_wait_seconds);
    std::string received;
    const probes::ProgramCheck result = verify.RequestProgram(
        m.cb_cname.text(), m.ed_port.text(), s.CgiUrl + "/" + steps::kProgramName, received);
    // A failed request keeps the run open. Only kNoMarker sends the user back to the cgi page and
    // removes the copied program; any other failure stays on the finish page.
    if (result != probes::kPassed) {
        wizard.error(*steps::program_request_failure(result, ::port::probe_sockets().library));
        if (result == probes::kNoMarker) {
            m.pages[kFinishPage]->visible = false;
            m.pages[kCgiPage]->visible = true;
            s.Step = kCgiPage;
            steps::remove_copied_program(s.CgiPath);
        } else {
            s.Step = kFinishPage;
        }
        wizard.butt_en(true);
        return;
    }
    // The shops' configurations are rewritten with this normalised cgi URL.
    s.CgiScriptUrl = steps::normalize_url(s.CgiUrl);
    const std::vector<std::string> shops{steps::kSampleShop, steps::kSecondSampleShop};
    std::vector<std::string> configs;
    for (const std::string& shop : shops) configs.push_back(steps::sample_config_path(s.InstallDir, shop));
    // Both shops' configurations are noted before either is rewritten.
    if (auto refused = NoteWrites(configs)) {
        wizard.error(*refused, forms::ButtonSet::ok);
        wizard.butt_en(true);
        s.Step = kFinishPage;
        return;
    }
    const steps::RewriteResult sample = steps::rewrite_config(s.InstallDir, steps::kSampleShop, s.CgiScriptUrl);
    const steps::RewriteResult second = steps::rewrite_config(s.InstallDir, steps::kSecondSampleShop, s.CgiScriptUrl);
    // Both rewrites run before their results are judged together.
    if (auto failure = steps::config_failure(sample, second)) {
        wizard.error(*failure);
        m.pages[kFinishPage]->visible = false;
        m.pages[kCgiPage]->visible = true;
        wizard.butt_en(true);
        s.Step = kFinishPage;
        return;
    }
    const auto stay_on_finish_page = [&](const std::string& text) {
        wizard.error(text, forms::ButtonSet::ok);
        wizard.butt_en(true);
        s.Step = kFinishPage;
    };
    if (s.IsNT) {
        const port::SetupEntryPoints& api = wizard.setup_api();
        const steps::SetupEntryPoints setup{api.fat_check, api.valid_user, api.add_security};
        const std::string web_user = trimmed(m.ed_user.text());
        // On NT, a missing fat_check or add_security entry point counts the same as failing to set
        // the rights.
        if (setup.fat_check == nullptr || setup.add_security == nullptr ||
            !steps::set_permissions(setup, s.InstallDir, web_user)) {
            // The shops could not write their tables: nothing below could pass.
            stay_on_finish_page(steps::rights_not_granted(web_user, s.InstallDir));
            return;
        }
    }
    std::string finished = steps::kInstallationFinished;
    // The shops are secured only for a known server that reloads, as they are proven through its
    // answers. Each note is added to the finish text after "\n\r".
    if (server_ != nullptr && server_reloads_) {
        wizard.status(kSecuringShops);
        const engine::SecuringOutcome secured = engine::secure_installed_shops(
            *server_, {wizard.event_loop(), m.cb_cname.text(), m.ed_port.text(), options_.probe_wait_seconds},
            {s.InstallDir, install_url_, s.CgiUrl + "/" + std::string(kProgramName), s.AdminEmail, admin_password_,
             shops});
        wizard.status("");
        if (secured.failure) {
            stay_on_finish_page(*secured.failure);
            return;
        }
        for (const std::string& note : secured.notes) finished += "\n\r" + note;
    }
    // Commit ends the journal; any text it leaves is added to the finish message rather than
    // stopping the run.
    if (journal_) {
        if (auto left = journal_->commit()) finished += "\n\r" + *left;
        journal_.reset();
    }
    // With these cleared, a later Abandon leaves the finished installation alone.
    databases_made_.clear();
    config_before_.reset();
    // Only NT shows the finish text in a box; elsewhere the notes gathered in finished are not
    // shown here.
    if (s.IsNT) wizard.backend().message_box(finished, forms::Icon::information, forms::ButtonSet::ok);
    SendReport(wizard);
    wizard.finish(wizard::kExitCompleted);
}

}  // namespace installer::install_steps
