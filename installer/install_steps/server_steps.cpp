// The steps that find the web server and read its roots: CheckServer,
// ReadAliases (with the unknown server's unpacking) and ReadCgiInfo.
#include "installer/install_steps/install_steps.h"
#include "installer/install_steps/server_object.h"
#include "installer/install_steps/trimmed.h"
#include "installer/probes/check_server.h"
#include "installer/steps/messages.h"
#include "installer/steps/step_checks.h"
#include "installer/wizard/messages.h"
#include "installer/wizard/wizard.h"

namespace installer::install_steps {

namespace {

using wizard::kAliasPage;
using wizard::kParametersPage;
using wizard::kVerdictPage;

constexpr const char* kRetrievingAliases = "Retrieving web server's aliases information..";
constexpr const char* kRetrievingCgiBins = "Retrieving Cgi-bin information..";
constexpr const char* kRetrievingUser = "Retrieving web-server's user information..";

// Rows are built together, so URL i, directory i and mark i describe the same root, and a root
// with an empty URL is left out of all of them. When any row exists, both lists select row 0.
// Marks are only appended, so the caller must clear the vector first.
void fill_root_lists(forms::ListChoice& urls, forms::ListChoice& directories, const std::vector<Root>& roots,
                     std::vector<std::string>* marks) {
    std::vector<std::string> url_rows;
    std::vector<std::string> directory_rows;
    for (const Root& root : roots) {
        if (root.url.empty()) continue;
        url_rows.push_back(root.url);
        directory_rows.push_back(root.directory);
        if (marks != nullptr) marks->push_back(root.usable ? "YES" : "NO");
    }
    urls.set_items(std::move(url_rows));
    directories.set_items(std::move(directory_rows));
    if (!directories.items().empty()) {
        urls.set_index(0);
        directories.set_index(0);
    }
}

}  // namespace

// Probes the name and port from the parameters page. On failure it shows the message and stays on
// the parameters page, resetting the computer-name box only when the name itself was refused. On
// success it fills the verdict page and keeps the server object that ReadAliases and ReadCgiInfo
// read through.
void InstallSteps::CheckServer(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    wizard.butt_dis();
    probes::Verify verify(wizard.event_loop(), options_.probe_wait_seconds);
    probes::Detect detect(wizard.event_loop(), options_.probe_wait_seconds);
    const std::string name = m.cb_cname.text();
    const probes::CheckServerResult result =
        probes::CheckServer(verify, detect, name, m.ed_port.text(), s.AdminEmail, s.IsNT,
                            [&wizard](const std::string& text) { wizard.status(text); });
    if (!result.passed) {
        wizard.error(result.message);
        // The invalid-name failure is told apart by its text: an empty name list clears the box,
        // otherwise the first known name is selected.
        if (result.message == probes::invalid_computer_name_message(name)) {
            if (m.cb_cname.items().empty()) {
                m.cb_cname.set_text("");
            } else {
                m.cb_cname.set_index(0);
            }
        }
        wizard.butt_en(true);
        s.Step = kParametersPage;
        return;
    }
    s.UnknownServer = result.server.UnknownServer;
    s.ServerVersion = result.server.ServerVersion;
    wizard.butt_en(true);
    m.pages[kParametersPage]->visible = false;
    m.mem_www.lines = result.verdict.memo_lines;
    m.l_ex.visible = result.verdict.show_extract;
    m.ed_ex.visible = result.verdict.show_extract;
    m.b_ex.visible = result.verdict.show_extract;
    m.b_next.caption = result.verdict.next_caption;
    s.Summary = result.summary;
    server_ = CreateServerObject(result.server, options_, name, m.ed_port.text());
    // server_reloads_ is false only for IIS; every other product, unknown included, sets it true.
    server_reloads_ = result.server.product != probes::ServerProduct::iis;
    m.pages[kVerdictPage]->visible = true;
}

// Serves the verdict page's Next button in two ways. When its caption is Finish, it unpacks into
// the extract directory, sends the report and ends the wizard. Otherwise it reads the alias roots
// and moves to the alias page, or returns to the verdict page with an error.
void InstallSteps::ReadAliases(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    if (m.b_next.caption == wizard::text::kFinish) {
        s.InstallDir = m.ed_ex.text();
        // A blank or whitespace-only directory is refused before Extract runs.
        if (trimmed(s.InstallDir).empty()) {
            wizard.error(steps::kSelectExtractDirectory);
            s.Step = kVerdictPage;
            return;
        }
        const int result = Extract(wizard);
        if (auto failure = steps::extract_failure(result, s.InstallDir)) {
            wizard.error(*failure);
            wizard.butt_en(false);
            s.Step = kVerdictPage;
            return;
        }
        SendReport(wizard);
        wizard.finish(wizard::kExitCompleted);
        return;
    }

    wizard.butt_dis();
    // Cleared because fill_root_lists only appends; stale marks would no longer line up with the
    // new rows.
    s.AliasUsable.clear();
    if (server_ != nullptr) {
        wizard.status(kRetrievingAliases);
        const RootReading reading = server_->read_alias_roots();
        fill_root_lists(m.cb_twins_url, m.cb_twins_path, reading.roots, &s.AliasUsable);
        why_not_found_ = reading.why_not_found;
        if (!m.cb_twins_path.items().empty()) m.ed_tw_path.set_text(m.cb_twins_path.text());
        wizard.status("");
        s.AliasesRead = reading.found;
    }
    if (!s.AliasesRead) {
        // Shows the server's own reason when it gave one, otherwise the generic unreadable-aliases
        // message.
        wizard.error(server_ == nullptr || why_not_found_.empty() ? std::string(steps::kAliasesUnreadable)
                                                                  : why_not_found_);
        wizard.butt_en(true);
        s.Step = kVerdictPage;
        return;
    }
    wizard.butt_en(true);
    const int row = m.cb_twins_url.index();
    // Next is enabled only when the selected row's mark is "YES"; index -1 (empty list) or a row
    // past the marks leaves it disabled.
    m.b_next.enabled = row >= 0 && static_cast<std::size_t>(row) < s.AliasUsable.size() &&
                       s.AliasUsable[static_cast<std::size_t>(row)] == "YES";
    if (!m.rb_exalias.checked) m.rb_exalias.click();
    m.p_exalias.visible = true;
    m.p_newalias.visible = false;
    m.pages[kVerdictPage]->visible = false;
    m.pages[kAliasPage]->visible = true;
}

// Returns at once for an unknown server or when there is no server object. A missing cgi root is
// reported in preference to the cgi-not-enabled note, and the lists are filled either way. The
// server user is read only on NT; elsewhere the user field and its label are disabled.
void InstallSteps::ReadCgiInfo(wizard::Wizard& wizard) {
    wizard::MainForm& m = wizard.form();
    wizard::Installer& s = wizard.installer();
    if (s.UnknownServer || server_ == nullptr) return;
    wizard.status(kRetrievingCgiBins);
    const RootReading reading = server_->read_cgi_roots();
    if (!reading.found) wizard.error(reading.why_not_found.empty() ? std::string(kCgiBinNotDetected) : reading.why_not_found);
    else if (!reading.cgi_not_enabled.empty()) wizard.error(reading.cgi_not_enabled);
    fill_root_lists(m.cb_url, m.cb_path, reading.roots, nullptr);
    s.RootsRead = reading.found;
    wizard.status(kRetrievingUser);
    // The label is looked up by name and may not exist, hence the null check before it is touched.
    forms::Component* l_tw_user = m.form.find("l_tw_user");
    if (s.IsNT) m.ed_user.set_text(server_->read_server_user());
    m.ed_user.enabled = s.IsNT;
    if (l_tw_user != nullptr) l_tw_user->enabled = s.IsNT;
}

}  // namespace installer::install_steps
