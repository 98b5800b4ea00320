// The headless backend: forms without a screen, driven by a script.
//
// A test or an unattended run acts as the user: it presses buttons, types
// keys, pastes, picks rows and tries to close the window; each act is refused
// (answers false) when the component is hidden, disabled, or the run has
// ended. A pressed button, and an edit typed or pasted into, has the focus,
// as in a window. Message boxes take their answers from a queue; with the queue empty
// a box is dismissed, which counts as its last button (Cancel, OK or No).
// Modal dialogs are handled by queued dialog scripts that act on the dialog;
// a dialog with no script, or one the script leaves open, closes as Cancel.
// Every box shown, every beep and the exit status are recorded to be read
// back. The event loop is handed in; this backend does not wait by itself.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/forms/backend.h"
#include "installer/forms/form.h"

namespace installer::forms {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(port::EventLoop& loop) : loop_(loop) {}

  struct ShownBox {
    std::string text;  // as passed in
    Icon icon;
    ButtonSet buttons;
    Answer answer;
  };
  using DialogScript = std::function<void(Form& dialog)>;

  void queue_answer(Answer answer) { answers_.push_back(answer); }
  void queue_dialog(DialogScript script) { dialogs_.push_back(std::move(script)); }

  const std::vector<ShownBox>& boxes() const { return boxes_; }
  int beeps() const { return beeps_; }
  std::optional<int> exit_status() const { return exit_status_; }
  const std::vector<std::string>& dialogs_shown() const { return dialogs_shown_; }

  bool press(Button& button);
  bool press(RadioButton& button);
  bool type(Edit& edit, std::string_view keys);
  bool paste(Edit& edit, std::string_view text);
  bool pick(ListChoice& list, int row);
  bool pick(DirectoryList& list, int row);
  // The window manager's close, Escape or the close shortcut on `form`:
  // answers whether the form closed.
  bool try_close(Form& form);

  void show_main(Form& form) override;
  ModalResult show_modal(Form& dialog) override;
  Answer message_box(std::string_view text, Icon icon, ButtonSet buttons) override;
  void beep() override { ++beeps_; }
  void quit(int status) override;
  bool quitting() const override { return exit_status_.has_value(); }
  port::EventLoop& event_loop() override { return loop_; }
  void forget(const Form&) override {}

 private:
  bool acts(const Component& component) const;

  port::EventLoop& loop_;
  std::deque<Answer> answers_;
  std::deque<DialogScript> dialogs_;
  std::vector<ShownBox> boxes_;
  std::vector<std::string> dialogs_shown_;
  int beeps_ = 0;
  std::optional<int> exit_status_;
};

}  // namespace installer::forms
