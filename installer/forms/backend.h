// What a form needs from the screen it is shown on.
//
// A backend shows message boxes and modal dialogs, beeps, ends the program's
// run and hands out the event loop through which the one thread waits. The
// window backend (FLTK) asks the user; the headless backend answers from a
// script. Message texts are shown as given, never read as a format: a line
// feed (also the pair line feed + carriage return) breaks the line, every other
// character, "@" and "%" included, is shown as itself.
#pragma once
#include <string>
#include <string_view>

#include "installer/port/event_loop.h"

namespace installer::forms {

class Form;

enum class Icon { error, confirmation, information };
enum class ButtonSet { ok, cancel, yes_no };
enum class Answer { ok, cancel, yes, no };
enum class ModalResult { none, ok, cancel };

// The lines of a message text: "\n\r", "\r\n", "\n" and "\r" each end a line.
std::string message_lines(std::string_view text);

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the form as the program's main window.
  virtual void show_main(Form& form) = 0;
  // Shows the dialog modally and answers how it was closed.
  virtual ModalResult show_modal(Form& dialog) = 0;
  // A modal message box; closing it in any way counts as its last button.
  virtual Answer message_box(std::string_view text, Icon icon, ButtonSet buttons) = 0;
  virtual void beep() = 0;
  // Ends the run: nothing is shown afterwards, `run` answers `status`.
  virtual void quit(int status) = 0;
  virtual bool quitting() const = 0;
  virtual port::EventLoop& event_loop() = 0;
  // Called by a form as it goes: the backend drops what it keeps for it.
  virtual void forget(const Form& form) = 0;
};

}  // namespace installer::forms
