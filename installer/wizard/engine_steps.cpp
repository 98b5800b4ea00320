/*
 * Implements the wizard's page operations. Each one copies what the pages hold into a single plan,
 * calls the matching engine step and turns the outcome into message boxes, control states and a
 * page change. The engine is built lazily by the first step that needs it, and the archive path is
 * copied into the plan at that point; abandon does nothing if no step ever built it. show is the
 * shared exit: it shows messages, ends the run when the outcome says so, and returns true only
 * when the step is done. Otherwise it moves the wizard back to the step and page the engine names.
 */
#include "installer/wizard/engine_steps.h"

#include "installer/wizard/messages.h"
#include "installer/wizard/wizard.h"

namespace installer::wizard {

namespace {

void show_message(Wizard& wizard, const engine::Message& message) {
  // The plain error kind uses wizard.error's default button set; information always gets an Ok
  // box.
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
  // Indexes are set only when there are rows. Both lists move to row 0 together, so a URL and its
  // directory stay paired by position.
  if (!directories.items().empty()) {
    urls.set_index(0);
    directories.set_index(0);
  }
}

// Uses a click rather than setting checked, so whatever a click does also runs here; a button that
// is already checked is left alone.
void check(forms::RadioButton& button) {
  if (!button.checked) button.click();
}

}  // namespace

EngineSteps::EngineSteps(const engine::InstallOptions& options)
    : probe_wait_seconds_(options.probe_wait_seconds), plan_(engine::starting_plan(options, "")) {}

engine::Installation& EngineSteps::engine(Wizard& wizard) {
  if (!engine_) {
    // The status callback holds the wizard by reference, so the wizard must outlive the engine.
    engine_ = std::make_unique<engine::Installation>(
        wizard.event_loop(), wizard.setup_entry_points(),
        [&wizard](std::string_view text) { wizard.show_status(text); }, probe_wait_seconds_);
    plan_.archive = wizard.state().archive_path;
  }
  return *engine_;
}

bool EngineSteps::show(Wizard& wizard, const engine::StepOutcome& outcome) {
  for (const engine::Message& message : outcome.messages) show_message(wizard, message);
  // Trace: run_over ends the program and returns false. done without run_over returns true and the
  // caller goes on. Otherwise the step and page are set back and the buttons re-enabled, and the
  // result is false.
  if (outcome.run_over) {
    wizard.end_run(outcome.done ? kExitCompleted : kExitAbandoned);
    return false;
  }
  if (outcome.done) return true;
  wizard.state().step = outcome.step;
  wizard.show_page(outcome.page);
  wizard.enable_buttons(true);
  return false;
}

void EngineSteps::find_server(Wizard& wizard) {
  MainForm& m = wizard.form();
  WizardState& s = wizard.state();
  wizard.disable_buttons();
  plan_.host = m.host_combo.text();
  plan_.port = m.port_edit.text();
  plan_.merchant_email = s.admin_email;
  const engine::ServerFound found = engine(wizard).find_server(plan_);
  if (!show(wizard, found)) {
    // A false result may also mean the run ended, so only a refused host name resets the host box,
    // to its first item or to empty.
    if (!found.name_refused) return;
    if (m.host_combo.items().empty()) {
      m.host_combo.set_text("");
    } else {
      m.host_combo.set_index(0);
    }
    return;
  }
  wizard.enable_buttons(true);
  // The verdict fills the memo, shows or hides the three extract controls together, and sets
  // Next's caption, which read_aliases tests below.
  m.verdict_memo.lines = found.verdict.memo_lines;
  m.extract_dir_label.visible = found.verdict.show_extract;
  m.extract_dir_edit.visible = found.verdict.show_extract;
  m.extract_dir_button.visible = found.verdict.show_extract;
  m.next_button.caption = found.verdict.next_caption;
  wizard.show_page(found.page);
}

void EngineSteps::read_aliases(Wizard& wizard) {
  MainForm& m = wizard.form();
  WizardState& s = wizard.state();
  // Relies on find_server having set the caption from the verdict. After a failed unpack, buttons
  // come back only if the program is not quitting.
  if (m.next_button.caption == text::kFinish) {  // an unknown server: the package is only unpacked
    plan_.extract_dir = m.extract_dir_edit.text();
    wizard.disable_buttons();
    const bool unpacked = show(wizard, engine(wizard).unpack_only(plan_));
    if (!unpacked && !wizard.backend().quitting()) wizard.enable_buttons(false);  // Finish again
    return;
  }
  wizard.disable_buttons();
  const engine::AliasesRead read = engine(wizard).read_aliases();
  // alias_usable is filled in the same order as the rows, so a row index also indexes usability.
  // The lists and the install directory are filled before show, so they change even when the step
  // fails.
  s.alias_usable.clear();
  for (const Root& root : read.roots) s.alias_usable.push_back(root.usable);
  fill_root_lists(m.alias_url_combo, m.alias_dir_combo, read.roots);
  if (!m.alias_dir_combo.items().empty()) m.install_dir_edit.set_text(m.alias_dir_combo.text());
  if (!show(wizard, read)) return;
  wizard.enable_buttons(true);
  const int row = m.alias_url_combo.index();
  // Next is enabled only for a selected row that is in range and usable; an index of -1 disables
  // it.
  m.next_button.enabled = row >= 0 && static_cast<std::size_t>(row) < s.alias_usable.size() &&
                          s.alias_usable[static_cast<std::size_t>(row)];
  check(m.existing_alias_radio);
  m.existing_alias_panel.visible = true;
  m.new_alias_panel.visible = false;
  wizard.show_page(read.page);
}

void EngineSteps::install_package(Wizard& wizard) {
  MainForm& m = wizard.form();
  WizardState& s = wizard.state();
  engine::AliasChoice& alias = plan_.alias;
  // install_dir is written only for an existing alias; when an alias is created, it keeps whatever
  // value it held before.
  alias.create = !s.use_existing_alias;
  if (alias.create) {
    alias.url = m.new_alias_url_edit.text();
    alias.directory = m.new_alias_dir_edit.text();
  } else {
    alias.url = m.alias_url_combo.text();
    alias.directory = m.alias_dir_combo.text();
    alias.install_dir = m.install_dir_edit.text();
  }
  wizard.disable_buttons();
  const engine::PackageInstalled installed = engine(wizard).install_package(plan_);
  if (!show(wizard, installed)) return;
  fill_root_lists(m.cgi_url_combo, m.cgi_dir_combo, installed.cgi_bins);
  s.cgi_bins_read = installed.cgi_bins_read;
  m.web_user_edit.set_text(installed.server_user);
  check(m.existing_cgi_radio);
  // If the cgi-bin list could not be read, only the new-cgi panel is shown.
  m.existing_cgi_panel.visible = s.cgi_bins_read;
  m.new_cgi_panel.visible = !s.cgi_bins_read;
  wizard.show_page(installed.page);
  wizard.enable_buttons(true);
}

void EngineSteps::install_program(Wizard& wizard) {
  MainForm& m = wizard.form();
  WizardState& s = wizard.state();
  // The listed combos are used only when the bins were read and an existing one was chosen;
  // otherwise the new-cgi fields are used. The create flag follows the user's choice alone.
  const bool listed = s.cgi_bins_read && s.use_existing_cgi;
  plan_.cgi = {!s.use_existing_cgi, listed ? m.cgi_url_combo.text() : m.new_cgi_url_edit.text(),
               listed ? m.cgi_dir_combo.text() : m.new_cgi_dir_edit.text()};
  plan_.web_user = m.web_user_edit.text();
  wizard.disable_buttons();
  const engine::ProgramInstalled installed = engine(wizard).install_program(plan_);
  if (!show(wizard, installed)) {
    // The engine could not create a cgi-bin, so the new-cgi choice is disabled and the page
    // switches to the existing ones.
    if (installed.cgi_bin_not_created) {
      m.new_cgi_radio.enabled = false;
      check(m.existing_cgi_radio);
      m.new_cgi_panel.visible = false;
      m.existing_cgi_panel.visible = true;
    }
    return;
  }
  m.finish_address_label.caption = installed.finish_text;
  wizard.show_page(installed.page);
  wizard.enable_buttons(false);
}

void EngineSteps::finish_installation(Wizard& wizard) {
  wizard.disable_buttons();
  // The outcome only passes through show; its result is not used.
  show(wizard, engine(wizard).finish(plan_));
}

int EngineSteps::unpack_only(Wizard& wizard, const std::string& directory) {
  wizard.disable_buttons();
  // Returns the engine's result code; the buttons stay disabled.
  return engine(wizard).unpack(wizard.state().archive_path, directory).result;
}

void EngineSteps::abandon(Wizard& wizard) {
  // Nothing to abandon before the first step. A message the engine leaves behind is shown as
  // usual.
  if (!engine_) return;
  if (auto left = engine_->abandon()) show_message(wizard, *left);
}

}  // namespace installer::wizard
