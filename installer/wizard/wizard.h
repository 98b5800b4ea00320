// The setup wizard: the main window's handlers and the step machine.
//
// One Wizard lives for the program's run. It is built with the backend that
// shows its forms, the machine whose answers it asks for (platform, sockets,
// names), the page operations that do the installation's work, and the path
// of the running program (its directory holds setup.so and data.tw). Next
// runs `on_next`: the current page's check, then the step counter + 1 and
// the operation of the page being entered; an operation that fails sets the
// counter back. After Next or Back the keyboard focus is where it was (Next
// when that is no longer usable), or where the handler asked for it: the
// e-mail field after the address was refused, the computer-name field when
// no name was found. The run ends only through `end_run`: status 0 once an
// installation or an unpacking is complete, 1 for Cancel and for the checks
// that end it. Every way of closing the window from outside is refused.
#pragma once
#include <string>
#include <string_view>

#include "installer/forms/backend.h"
#include "installer/port/machine.h"
#include "installer/port/setup_library.h"
#include "installer/wizard/directory_dialog.h"
#include "installer/wizard/main_form.h"
#include "installer/wizard/page_operations.h"
#include "installer/wizard/wizard_state.h"

namespace installer::wizard {

constexpr int kExitCompleted = 0;
constexpr int kExitAbandoned = 1;

class Wizard {
 public:
  Wizard(forms::Backend& backend, const port::Machine& machine, PageOperations& operations,
         std::string_view program_path);
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  // Shows the main window.
  void show();

  // What the step operations work with.
  WizardState& state() { return state_; }
  MainForm& form() { return form_; }
  DirectoryDialog& directory_dialog() { return directory_dialog_; }
  forms::Backend& backend() { return backend_; }
  port::EventLoop& event_loop() { return backend_.event_loop(); }
  const port::SetupEntryPoints& setup_entry_points() const { return setup_entry_points_; }
  bool extract_only() const { return extract_only_; }

  // Next, Back and Cancel enabled, Next reading "Next >>" when `more_pages`, else "Finish".
  void enable_buttons(bool more_pages);
  void disable_buttons();
  void show_status(std::string_view text);
  // An error box with the given buttons.
  void error(std::string_view text, forms::ButtonSet buttons = forms::ButtonSet::cancel);
  void end_run(int exit_status);
  void show_current_page();
  void show_page(int number);

  // The handlers.
  void on_back();
  void on_next();
  void on_cancel();
  void on_choose_install_dir();
  void on_choose_new_cgi_dir();
  void on_choose_new_alias_dir();
  void on_choose_extract_dir();
  void on_cgi_choice(const forms::RadioButton& sender);
  void on_alias_choice(const forms::RadioButton& sender);
  void on_cgi_row_change(const forms::ListChoice& sender);
  void on_alias_row_change(const forms::ListChoice& sender);
  void check_alias_row();
  bool load_setup_library();
  void detect_computer_names();

 private:
  // The focus before a handler ran: a step may disable the control that
  // had it and show boxes; afterwards it goes back there (or to Next),
  // unless the handler asked for another place.
  struct FocusBefore {
    forms::Component* component;
    unsigned requests;
  };
  FocusBefore focus_before() const;
  void keep_focus(const FocusBefore& before);
  void step_machine();
  void wire();
  void finish_unpack_only();
  void not_exists(const std::string& directory);
  void choose_into(forms::Edit& edit);

  forms::Backend& backend_;
  const port::Machine& machine_;
  PageOperations& operations_;
  MainForm form_;
  DirectoryDialog directory_dialog_;
  WizardState state_;
  port::SetupEntryPoints setup_entry_points_;
  bool extract_only_ = false;
};

}  // namespace installer::wizard
