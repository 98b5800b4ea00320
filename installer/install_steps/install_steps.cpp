/*
 * Drives each wizard step through an engine::Installation that is made on first use. A step reads
 * its inputs from the main form into the plan, disables the buttons and calls the engine. show
 * then displays the outcome's messages and either finishes the run, sends the wizard back to a
 * page, or lets the step go on and fill the next page. The plan persists across steps, so host,
 * port, alias and cgi choices reach later engine calls.
 */
#include "installer/install_steps/install_steps.h"

#include "installer/wizard/messages.h"
#include "installer/wizard/wizard.h"

namespace installer::install_steps {

namespace {

using wizard::MainForm;

// Error kinds go through the wizard's error; an information message goes straight to the backend
// as an OK box.
void show_message(wizard::Wizard& wizard, const engine::Message& message) {
    switch (message.kind) {
        case engine::MessageKind::error:
            wizard.error(message.text);
            return;
        case engine::MessageKind::error_ok:
            wizard.error(message.text, forms::ButtonSet::ok);
            return;
        case engine::MessageKind::information:
            wizard.backend().message_box(message.text, forms::Icon::information, forms::ButtonSet::ok);
            return;
    }
}

// A page's two lists of roots, row by row, the first row selected.
void fill_root_lists(forms::ListChoice& urls, forms::ListChoice& directories, const std::vector<Root>& roots) {
    std::vector<std::string> url_rows;
    std::vector<std::string> directory_rows;
    for (const Root& root : roots) {
        url_rows.push_back(root.url);
        directory_rows.push_back(root.directory);
    }
    urls.set_items(std::move(url_rows));
    directories.set_items(std::move(directory_rows));
    // Indexes are set only when a row exists, so empty lists keep no selection.
    if (!directories.items().empty()) {
        urls.set_index(0);
        directories.set_index(0);
    }
}

void check(forms::RadioButton& button) {
    // Clicks only an unchecked button, so checking one that is already checked raises no second
    // click.
    if (!button.checked) button.click();
}

}  // namespace

InstallSteps::InstallSteps(const InstallOptions& options)
    : probe_wait_seconds_(options.probe_wait_seconds), plan_(starting_plan(options, "")) {}

engine::Installation& InstallSteps::engine(wizard::Wizard& wizard) {
    // Made once and kept, so every step talks to the same installation. Its status callback
    // captures, by reference, the wizard that was passed in first.
    if (!engine_) {
        engine_ = std::make_unique<engine::Installation>(
            wizard.event_loop(), wizard.setup_api(), [&wizard](std::string_view text) { wizard.status(text); },
            probe_wait_seconds_);
    }
    return *engine_;
}

// Answers true only when the outcome is done and the run goes on. If run_over is set, the run
// finishes as completed when done and as abandoned when not. A not-done outcome sends the wizard
// to outcome.step and its page with the buttons enabled.
bool InstallSteps::show(wizard::Wizard& wizard, const engine::StepOutcome& outcome) {
    for (const engine::Message& message : outcome.messages) show_message(wizard, message);
    if (outcome.run_over) {
        wizard.finish(outcome.done ? wizard::kExitCompleted : wizard::kExitAbandoned);
        return false;
    }
    if (outcome.done) return true;
    wizard.installer().Step = outcome.step;
    wizard.show_page(outcome.page);
    wizard.butt_en(true);
    return false;
}

void InstallSteps::CheckServer(wizard::Wizard& wizard) {
    MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    wizard.butt_dis();
    plan_.host = m.cb_cname.text();
    plan_.port = m.ed_port.text();
    plan_.merchant_email = s.AdminEmail;
    const engine::ServerFound found = engine(wizard).find_server(plan_);
    // When the name was refused, the name box is reset: cleared if it lists no names, otherwise
    // set back to its first name.
    if (!show(wizard, found)) {
        if (!found.name_refused) return;
        if (m.cb_cname.items().empty()) {
            m.cb_cname.set_text("");
        } else {
            m.cb_cname.set_index(0);
        }
        return;
    }
    s.UnknownServer = found.server.UnknownServer;
    s.ServerVersion = found.server.ServerVersion;
    wizard.butt_en(true);
    m.mem_www.lines = found.verdict.memo_lines;
    m.l_ex.visible = found.verdict.show_extract;
    m.ed_ex.visible = found.verdict.show_extract;
    m.b_ex.visible = found.verdict.show_extract;
    m.b_next.caption = found.verdict.next_caption;
    wizard.show_page(found.page);
}

void InstallSteps::ReadAliases(wizard::Wizard& wizard) {
    MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    // The Finish caption is the verdict's next_caption that CheckServer set.
    if (m.b_next.caption == wizard::text::kFinish) {  // an unknown server: the package is only unpacked
        plan_.extract_dir = s.InstallDir = m.ed_ex.text();
        plan_.archive = s.ArchivePath;
        wizard.butt_dis();
        if (!show(wizard, engine(wizard).unpack_only(plan_)) && !wizard.backend().quitting()) wizard.butt_en(false);
        return;
    }
    wizard.butt_dis();
    const engine::AliasesRead read = engine(wizard).read_aliases();
    s.AliasesRead = read.done;
    s.AliasUsable.clear();
    // AliasUsable runs parallel to read.roots, row by row, holding "YES" or "NO".
    for (const Root& root : read.roots) s.AliasUsable.push_back(root.usable ? "YES" : "NO");
    fill_root_lists(m.cb_twins_url, m.cb_twins_path, read.roots);
    if (!m.cb_twins_path.items().empty()) m.ed_tw_path.set_text(m.cb_twins_path.text());
    // The lists are filled before show, so they hold the roots even when the step stops here.
    if (!show(wizard, read)) return;
    wizard.butt_en(true);
    const int row = m.cb_twins_url.index();
    // Next is enabled only when the selected url row exists in AliasUsable and holds "YES"; an
    // index of -1, or one past the end, disables it.
    m.b_next.enabled = row >= 0 && static_cast<std::size_t>(row) < s.AliasUsable.size() &&
                       s.AliasUsable[static_cast<std::size_t>(row)] == "YES";
    check(m.rb_exalias);
    m.p_exalias.visible = true;
    m.p_newalias.visible = false;
    wizard.show_page(read.page);
}

void InstallSteps::InstallPackage(wizard::Wizard& wizard) {
    MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    engine::AliasChoice& alias = plan_.alias;
    alias.create = !s.UseExistingAlias;
    if (alias.create) {
        alias.url = m.ed_twinst_newurl.text();
        alias.directory = m.ed_twinst_newpath.text();
    } else {
        alias.url = m.cb_twins_url.text();
        alias.directory = m.cb_twins_path.text();
        alias.install_dir = m.ed_tw_path.text();
    }
    plan_.archive = s.ArchivePath;
    wizard.butt_dis();
    const engine::PackageInstalled installed = engine(wizard).install_package(plan_);
    // The chosen alias is recorded in the installer state even when the engine call failed.
    s.AliasUrl = alias.url;
    s.InstallDir = alias.install_dir;
    if (!show(wizard, installed)) return;
    fill_root_lists(m.cb_url, m.cb_path, installed.cgi_bins);
    s.RootsRead = installed.cgi_bins_read;
    m.ed_user.set_text(installed.server_user);
    check(m.rb_ex);
    m.p_cgi_ex.visible = s.RootsRead;
    m.p_cgi_new.visible = !s.RootsRead;
    wizard.show_page(installed.page);
    wizard.butt_en(true);
}

void InstallSteps::InstallCgi(wizard::Wizard& wizard) {
    MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    // The listed cgi-bin is used only when roots were read and an existing one was chosen;
    // otherwise the typed url and path go in.
    const bool listed = s.RootsRead && s.UseExistingCgi;
    plan_.cgi = {!s.UseExistingCgi, listed ? m.cb_url.text() : m.ed_cgi_url.text(),
                 listed ? m.cb_path.text() : m.ed_cgi_path.text()};
    plan_.web_user = m.ed_user.text();
    wizard.butt_dis();
    const engine::ProgramInstalled installed = engine(wizard).install_program(plan_);
    s.CgiUrl = plan_.cgi.url;
    s.CgiPath = plan_.cgi.directory;
    if (!show(wizard, installed)) {
        // When the engine could not create a cgi-bin, the new option is disabled and the existing
        // one is forced.
        if (installed.cgi_bin_not_created) {
            m.rb_new.enabled = false;
            check(m.rb_ex);
            m.p_cgi_new.visible = false;
            m.p_cgi_ex.visible = true;
        }
        return;
    }
    m.finish_url.caption = installed.finish_text;
    wizard.show_page(installed.page);
    wizard.butt_en(false);
}

void InstallSteps::VerifyInstallation(wizard::Wizard& wizard) {
    wizard.butt_dis();
    show(wizard, engine(wizard).finish(plan_));
}

int InstallSteps::Extract(wizard::Wizard& wizard) {
    wizard::Installer& s = wizard.installer();
    wizard.butt_dis();
    const ExtractOutcome outcome = engine(wizard).unpack(s.ArchivePath, s.InstallDir);
    // Counts are taken only on a full unpack; any other result leaves the earlier counts.
    if (outcome.result == engine::kUnpacked) {
        s.ExtractedCount = outcome.extracted_count;
        s.RequiredCount = engine(wizard).archive_entries();
    }
    return outcome.result;
}

void InstallSteps::Abandon(wizard::Wizard& wizard) {
    // There is nothing to undo before an engine exists. A message the abandon leaves is shown
    // according to its kind.
    if (!engine_) return;
    if (auto left = engine_->abandon()) show_message(wizard, *left);
}

}  // namespace installer::install_steps
