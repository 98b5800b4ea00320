/*
 * Runs the wizard. The constructor takes the setup directory from the program path, places the
 * archive beside it, starts at step 0, and wires buttons, radios and combos to the handlers here.
 * Each Next goes through step_machine, which runs the local checks of steps 0 and 1, then raises
 * the step and hands it to a PageOperations call that shows its page or sets the step back. Back
 * lowers the step, and Cancel asks, abandons and ends the run. A platform other than the
 * multi-user one switches to an unpack-only mode.
 */
#include "installer/wizard/wizard.h"

#include "installer/engine/email_check.h"
#include "installer/engine/messages.h"
#include "installer/engine/step_checks.h"
#include "installer/port/directories.h"
#include "installer/wizard/messages.h"

namespace installer::wizard {

namespace {

constexpr const char* kArchiveName = "data.tw";

}  // namespace

Wizard::Wizard(forms::Backend& backend, const port::Machine& machine, PageOperations& operations,
               std::string_view program_path)
    : backend_(backend),
      machine_(machine),
      operations_(operations),
      form_(backend),
      directory_dialog_(backend, port::directory_part(program_path)) {
  state_.setup_dir = port::directory_part(program_path);
  state_.archive_path = state_.setup_dir + "/" + kArchiveName;
  state_.step = 0;
  extract_only_ = false;
  wire();
}

// The handlers capture this, so the Wizard must outlive the form's events; the radio and combo
// lambdas pass their sender, so one handler serves each pair.
void Wizard::wire() {
  MainForm& m = form_;
  m.back_button.on_click = [this] { on_back(); };
  m.next_button.on_click = [this] { on_next(); };
  m.cancel_button.on_click = [this] { on_cancel(); };
  m.install_dir_button.on_click = [this] { on_choose_install_dir(); };
  m.new_cgi_dir_button.on_click = [this] { on_choose_new_cgi_dir(); };
  m.new_alias_dir_button.on_click = [this] { on_choose_new_alias_dir(); };
  m.extract_dir_button.on_click = [this] { on_choose_extract_dir(); };
  m.existing_cgi_radio.on_click = [this] { on_cgi_choice(form_.existing_cgi_radio); };
  m.new_cgi_radio.on_click = [this] { on_cgi_choice(form_.new_cgi_radio); };
  m.existing_alias_radio.on_click = [this] { on_alias_choice(form_.existing_alias_radio); };
  m.new_alias_radio.on_click = [this] { on_alias_choice(form_.new_alias_radio); };
  m.cgi_dir_combo.on_change = [this] { on_cgi_row_change(form_.cgi_dir_combo); };
  m.cgi_url_combo.on_change = [this] { on_cgi_row_change(form_.cgi_url_combo); };
  m.alias_url_combo.on_change = [this] { on_alias_row_change(form_.alias_url_combo); };
  m.alias_dir_combo.on_change = [this] { on_alias_row_change(form_.alias_dir_combo); };
}

void Wizard::show() { backend_.show_main(form_.form); }

void Wizard::enable_buttons(bool more_pages) {
  form_.next_button.enabled = true;
  form_.back_button.enabled = true;
  form_.cancel_button.enabled = true;
  // more_pages false shows Finish, used on the last page and in unpack-only mode.
  form_.next_button.caption = more_pages ? text::kNext : text::kFinish;
}

void Wizard::disable_buttons() {
  form_.next_button.enabled = false;
  form_.back_button.enabled = false;
  form_.cancel_button.enabled = false;
}

void Wizard::show_status(std::string_view text) { form_.status_bar.caption.assign(text); }

void Wizard::error(std::string_view text, forms::ButtonSet buttons) {
  backend_.message_box(text, forms::Icon::error, buttons);
}

void Wizard::end_run(int exit_status) { backend_.quit(exit_status); }

// Exactly one page ends visible when number is 0 to 5; any other number hides them all.
void Wizard::show_page(int number) {
  for (std::size_t i = 0; i < form_.pages.size(); ++i) {
    form_.pages[i]->visible = static_cast<int>(i) == number;
  }
}

void Wizard::show_current_page() {
  show_page(state_.step);
  form_.back_button.enabled = state_.step != 0;
  form_.next_button.caption = text::kNext;
}

// Relies on Back being disabled at step 0 (by the constructor and show_current_page), which keeps
// the step at or above 0.
void Wizard::on_back() {
  const FocusBefore before = focus_before();
  state_.step = state_.step - 1;
  show_current_page();
  keep_focus(before);
}

// Captures the focused component and the form's count of focus requests before a handler runs, for
// keep_focus to compare.
Wizard::FocusBefore Wizard::focus_before() const { return {form_.form.focus(), form_.form.focus_requests()}; }

void Wizard::keep_focus(const FocusBefore& before) {
  forms::Form& f = form_.form;
  // A changed request count means the handler set focus itself, as the email check does, so that
  // choice stands. Otherwise focus returns to the earlier component, or goes to Next when that
  // component can no longer be used, e.g. on a page just hidden.
  if (backend_.quitting() || f.focus_requests() != before.requests) return;  // asked for elsewhere
  if (before.component != nullptr && before.component->usable()) {
    f.set_focus(before.component);
  } else if (form_.next_button.usable()) {
    f.set_focus(&form_.next_button);
  }
}

void Wizard::not_exists(const std::string& directory) { error(engine::directory_not_exists(directory)); }

void Wizard::finish_unpack_only() {
  const std::string directory = form_.extract_dir_edit.text();
  if (!port::is_directory(directory)) {
    not_exists(directory);
    return;
  }
  disable_buttons();
  // Buttons stay disabled across the call, so no second Next or Cancel starts during unpacking. If
  // the operation ended the run, the form is left as it is.
  const int result = operations_.unpack_only(*this, directory);
  if (backend_.quitting()) return;
  // Whatever happened, the page can be used again: Finish to retry, Cancel to leave.
  enable_buttons(false);
  form_.back_button.enabled = false;
  // extract_failure gives a message for a nonzero result, such as 1 for no write permission, and
  // nothing for 0, which completes the run.
  if (auto failure = engine::extract_failure(result, directory)) {
    error(*failure);
  } else {
    end_run(kExitCompleted);
  }
}

void Wizard::on_next() {
  const FocusBefore before = focus_before();
  step_machine();
  keep_focus(before);
}

// On the first Next at step 0, the checks pass and the parameters page shows; the step then rises
// to 1, which matches no operation. The second Next checks the email, raises the step to 2 and
// calls find_server. Because operations never raise the step, at most one call below runs per
// press: success keeps the step at the operation's own number, and failure drops it below every
// later test.
void Wizard::step_machine() {
  WizardState& s = state_;
  if (extract_only_) {
    finish_unpack_only();
    return;
  }
  if (s.step == 0) {
    if (machine_.platform_id() != port::kMultiUserPlatform) {
      form_.pages[0]->visible = false;
      form_.pages[2]->visible = true;
      form_.verdict_memo.lines.emplace_back(engine::kOtherPlatform);
      enable_buttons(false);
      form_.back_button.enabled = false;
      // From here every Next goes to finish_unpack_only, while the step stays 0.
      extract_only_ = true;
      return;
    }
    if (!machine_.start_sockets()) {
      error(engine::kNoTcpIp);
      end_run(kExitAbandoned);
      return;
    }
    if (!load_setup_library()) {
      error(engine::kNoSetupLibrary);
      end_run(kExitAbandoned);
      return;
    }
    detect_computer_names();
  }
  if (s.step == 1) {
    const std::string address = form_.email_edit.text();
    // A bad address is reported, cleared and given focus, and the step is not raised, so the
    // parameters page stays.
    if (const auto problem = engine::email_problem(address)) {
      error(engine::not_valid_email(address, *problem));
      form_.email_edit.set_text("");
      form_.form.set_focus(&form_.email_edit);
      return;
    }
    s.admin_email = address;
  }
  s.step = s.step + 1;
  if (s.step == 2) operations_.find_server(*this);
  // quitting is checked after each operation because one may end the run (finish_installation on
  // success, read_aliases after unpacking); the rest of the chain is then skipped.
  if (backend_.quitting()) return;
  if (s.step == 3) operations_.read_aliases(*this);
  if (backend_.quitting()) return;
  if (s.step == 4) operations_.install_package(*this);
  if (backend_.quitting()) return;
  if (s.step == 5) operations_.install_program(*this);
  if (backend_.quitting()) return;
  if (s.step == 6) operations_.finish_installation(*this);
  if (backend_.quitting()) return;
  show_status("");
}

void Wizard::on_cancel() {
  const forms::Answer answer =
      backend_.message_box(text::kCancelQuestion, forms::Icon::confirmation, forms::ButtonSet::yes_no);
  if (answer != forms::Answer::yes) return;
  // abandon runs only after a yes answer, and before the abandoned exit status is set.
  operations_.abandon(*this);
  end_run(kExitAbandoned);
}

void Wizard::choose_into(forms::Edit& edit) {
  // A dialog that returns no value leaves the edit's text unchanged.
  if (auto chosen = directory_dialog_.choose()) edit.set_text(*chosen);
}

void Wizard::on_choose_install_dir() {
  directory_dialog_.start_directory = form_.alias_dir_combo.text();
  // The dialog starts at the selected alias directory and is restricted only while choosing under
  // an existing alias. Resetting restricted afterwards keeps the other choosers, which share
  // directory_dialog_, unrestricted.
  directory_dialog_.restricted = state_.use_existing_alias;
  choose_into(form_.install_dir_edit);
  directory_dialog_.restricted = false;
}

void Wizard::on_choose_new_cgi_dir() { choose_into(form_.new_cgi_dir_edit); }
void Wizard::on_choose_new_alias_dir() { choose_into(form_.new_alias_dir_edit); }
void Wizard::on_choose_extract_dir() { choose_into(form_.extract_dir_edit); }

void Wizard::on_cgi_choice(const forms::RadioButton& sender) {
  // The choice is told by caption text, which must match the caption main_form.cpp gives the
  // radio. Panels switch only after the cgi-bin lists have been read, but the choice is recorded
  // either way.
  const bool existing = sender.caption == "Use existing cgi-bin";
  state_.use_existing_cgi = existing;
  if (state_.cgi_bins_read) {
    form_.new_cgi_panel.visible = !existing;
    form_.existing_cgi_panel.visible = existing;
  }
}

void Wizard::on_alias_choice(const forms::RadioButton& sender) {
  if (sender.caption == "Use existing") {
    form_.new_alias_panel.visible = false;
    form_.existing_alias_panel.visible = true;
    state_.use_existing_alias = true;
    check_alias_row();
  } else {
    form_.existing_alias_panel.visible = false;
    form_.new_alias_panel.visible = true;
    state_.use_existing_alias = false;
    form_.next_button.enabled = true;
  }
}

void Wizard::on_cgi_row_change(const forms::ListChoice& sender) {
  // The directory and URL lists run parallel, row for row, so changing one moves the other to the
  // same index.
  if (&sender == &form_.cgi_dir_combo) {
    form_.cgi_url_combo.set_index(form_.cgi_dir_combo.index());
  } else {
    form_.cgi_dir_combo.set_index(form_.cgi_url_combo.index());
  }
}

void Wizard::on_alias_row_change(const forms::ListChoice& sender) {
  if (&sender == &form_.alias_dir_combo) {
    form_.alias_url_combo.set_index(form_.alias_dir_combo.index());
  } else {
    form_.alias_dir_combo.set_index(form_.alias_url_combo.index());
  }
  // After syncing, the row is checked and the install directory reset to the selected alias
  // directory, replacing any earlier choice from the dialog.
  check_alias_row();
  form_.install_dir_edit.set_text(form_.alias_dir_combo.text());
}

void Wizard::check_alias_row() {
  const int row = form_.alias_url_combo.index();
  const auto& marks = state_.alias_usable;
  // Usable only for a selected row that lies inside alias_usable and is marked true. With marks
  // {true, false}, row 1 or row -1 disables Next, while row 0 goes on to the directory test.
  const bool usable = row >= 0 && static_cast<std::size_t>(row) < marks.size() && marks[static_cast<std::size_t>(row)];
  if (!usable) {
    form_.next_button.enabled = false;
    return;
  }
  form_.next_button.enabled = true;
  const std::string directory = form_.alias_dir_combo.text();
  if (!port::is_directory(directory)) {
    form_.next_button.enabled = false;
    not_exists(directory);
  }
}

bool Wizard::load_setup_library() { return port::load_setup_library(state_.setup_dir, setup_entry_points_); }

// Reached only from step 0. The port starts at 80, and the host list is refilled from the names
// the machine gives for its host name, with the first one selected.
void Wizard::detect_computer_names() {
  disable_buttons();
  form_.host_combo.set_items({});
  form_.host_combo.set_text("");
  form_.port_edit.set_text("80");
  form_.pages[0]->visible = false;
  form_.pages[1]->visible = true;
  show_status(engine::kDetecting);
  show_status("");
  const auto host = machine_.host_name();
  if (host) {
    form_.host_combo.set_items(machine_.computer_names(*host));
    form_.host_combo.set_index(0);
  } else {
    // With no host name the list stays empty, and focus goes to the combo so the name can be typed
    // there.
    error(engine::kNoComputerName, forms::ButtonSet::ok);
    form_.form.set_focus(&form_.host_combo);  // the name is typed there
  }
  enable_buttons(true);
}

}  // namespace installer::wizard
