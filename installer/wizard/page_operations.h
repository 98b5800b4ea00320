// The operations the step machine runs as a page is entered: the
// installation's work, reached through the wizard.
//
// Each operation runs on the one thread with the wizard in hand: its state
// (`state()`), the main form's components (`form()`), the buttons
// (`enable_buttons`, `disable_buttons`), the status bar, message boxes, the
// directory dialog, setup.so's entry points, the event loop to wait on, and
// `end_run` to end the program. The contract of each, as the step machine
// relies on it:
//   find_server          step 2: success shows page 2 and keeps the step;
//                        failure sets it to 1.
//   read_aliases         step 3: success shows page 3; failure sets the step to 2;
//                        for an unknown server it unpacks only and ends the run
//                        with 0 on success.
//   install_package      step 4: success shows page 4; failure sets the step to 3.
//   install_program      step 5: success shows page 5 with "Finish"; failure sets
//                        the step to 4 (or 3, with page 3 in front).
//   finish_installation  step 6: success ends the run with 0; failure sets the
//                        step to 5 or 4.
//   unpack_only          the fallback's unpacking into `directory`: 0 every entry
//                        of the package unpacked, 1 no write permission, 2
//                        directory missing, 3 the unpacking failed.
//   abandon              the run ends unsuccessfully: what the steps wrote is undone.
// An operation never raises the step; it sets it back or leaves it.
#pragma once
#include <string>

namespace installer::wizard {

class Wizard;

class PageOperations {
 public:
  virtual ~PageOperations() = default;
  virtual void find_server(Wizard& wizard) = 0;
  virtual void read_aliases(Wizard& wizard) = 0;
  virtual void install_package(Wizard& wizard) = 0;
  virtual void install_program(Wizard& wizard) = 0;
  virtual void finish_installation(Wizard& wizard) = 0;
  virtual int unpack_only(Wizard& wizard, const std::string& directory) = 0;
  virtual void abandon(Wizard&) {}
};

}  // namespace installer::wizard
