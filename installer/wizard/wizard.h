// The setup wizard: the main window's handlers and the step machine.
//
// One Wizard lives for the program's run. It is built with the backend that
// shows its forms, the machine whose answers it asks for (platform, sockets,
// names), the step operations that do the installation's work, and the path
// of the running program (its directory holds setup.so and data.tw). Next
// runs `b_nextClick`: the current page's check, then `Step` + 1 and the
// operation of the page being entered; an operation that fails sets `Step`
// back. After Next or Back the keyboard focus is where it was (Next when that
// is no longer usable), or where the handler asked for it: the e-mail field
// after the address was refused, the computer-name field when no name was
// found. The run ends only through `finish`: status 0 once an installation
// or an unpacking is complete, 1 for Cancel and for the checks that end it.
// Every way of closing the window from outside is refused.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "installer/forms/backend.h"
#include "installer/port/machine.h"
#include "installer/port/setup_library.h"
#include "installer/wizard/directory_dialog.h"
#include "installer/wizard/installer_state.h"
#include "installer/wizard/main_form.h"
#include "installer/wizard/step_operations.h"

namespace installer::wizard {

constexpr int kExitCompleted = 0;
constexpr int kExitAbandoned = 1;

class Wizard {
public:
    Wizard(forms::Backend& backend, const port::Machine& machine, StepOperations& operations,
           std::string_view program_path);
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    // Shows the main window.
    void show();

    // What the step operations work with.
    Installer& installer() { return installer_; }
    MainForm& form() { return main_; }
    DirectoryDialog& directory_dialog() { return dirform_; }
    forms::Backend& backend() { return backend_; }
    port::EventLoop& event_loop() { return backend_.event_loop(); }
    const port::SetupEntryPoints& setup_api() const { return setup_api_; }
    bool extract_only() const { return extract_only_; }

    // Hears every text put into the status bar (an unattended run prints it).
    std::function<void(std::string_view text)> on_status;

    void butt_en(bool next);
    void butt_dis();
    void status(std::string_view text);
    // An error box with the given buttons.
    void error(std::string_view text, forms::ButtonSet buttons = forms::ButtonSet::cancel);
    void finish(int exit_status);
    void backPanels();
    void show_page(int number);

    // The handlers.
    void b_backClick();
    void b_nextClick();
    void b_cancelClick();
    void b_tw_pathClick();
    void b_cgi_pathClick();
    void b_tw_newpathClick();
    void b_exClick();
    void rb_cgiClick(const forms::RadioButton& sender);
    void rb_aliasClick(const forms::RadioButton& sender);
    void cb_cgi_Change(const forms::ListChoice& sender);
    void cb_alias_change(const forms::ListChoice& sender);
    void b_nextCheck();
    bool LoadAPI();
    void DetectComputerNames();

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
    void extract_finish();
    void not_exists(const std::string& directory);
    void choose_into(forms::Edit& edit);

    forms::Backend& backend_;
    const port::Machine& machine_;
    StepOperations& operations_;
    MainForm main_;
    DirectoryDialog dirform_;
    Installer installer_;
    port::SetupEntryPoints setup_api_;
    bool extract_only_ = false;
};

}  // namespace installer::wizard
