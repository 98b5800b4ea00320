// The window backend: forms shown as FLTK 1.3 windows.
//
// Each form becomes a fixed-size window, centred on the screen, with one
// widget per component at the form's pixel positions. The forms stay the
// truth: before FLTK waits, every shown form's state (captions, texts, rows,
// visibility, enabling) is copied onto its widgets, except onto the widget
// the mouse button is held on, which finishes its press first; a user's act
// on a widget goes through the component (`click`, `type_key`, `paste`,
// `select`, `pick`), so keys in a validating edit are filtered, and beep, as
// in the headless backend. A form's focus request moves the keyboard focus
// once its window is shown, and the form learns where the user moves it; a
// message box gives the focus back to where it was.
// Text is never read as markup: labels are drawn without FLTK's "@" symbols,
// list rows escape the menu's special characters, message texts break lines
// at "\n\r". A form with `refuse_close` ignores the window manager's close,
// Escape and the close shortcut; a dialog takes them as Cancel. `run` waits
// for events until `quit` and answers its status.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "installer/forms/backend.h"
#include "installer/forms/form.h"
#include "installer/window/fltk_event_loop.h"

class Fl_Widget;
class Fl_Window;

namespace installer::window {

class FltkBackend : public forms::Backend {
 public:
  FltkBackend();
  ~FltkBackend() override;
  FltkBackend(const FltkBackend&) = delete;
  FltkBackend& operator=(const FltkBackend&) = delete;

  void show_main(forms::Form& form) override;
  forms::ModalResult show_modal(forms::Form& dialog) override;
  forms::Answer message_box(std::string_view text, forms::Icon icon, forms::ButtonSet buttons) override;
  void beep() override;
  void quit(int status) override;
  bool quitting() const override { return status_.has_value(); }
  port::EventLoop& event_loop() override { return loop_; }
  void forget(const forms::Form& form) override;

  // Waits for events until `quit`; the exit status.
  int run();

  // The widget that shows a component, or the window of a form (for tests
  // and screenshots); null before the form was first shown.
  Fl_Widget* widget_of(const forms::Component& component) const;
  Fl_Window* window_of(const forms::Form& form) const;

  // Copies every shown form's state onto its widgets and redraws.
  void sync();

  struct View;

 private:
  View& view_of(forms::Form& form);

  FltkEventLoop loop_;
  std::map<const forms::Form*, std::unique_ptr<View>> views_;
  std::optional<int> status_;
  std::string title_;  // the main window's, for message boxes
};

}  // namespace installer::window
