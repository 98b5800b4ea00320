/*
 * Carries out scripted user acts on forms that have no screen. Each act first checks that the run
 * has not quit and that the component is usable, then records the focus and hands the act to the
 * component. A modal dialog runs its queued script synchronously and falls back to Cancel. A
 * message box takes the next queued answer only when its buttons offer it.
 */
#include "installer/forms/headless_backend.h"

namespace installer::forms {

namespace {

Answer dismissal(ButtonSet buttons) {
  switch (buttons) {
    case ButtonSet::ok:
      return Answer::ok;
    case ButtonSet::cancel:
      return Answer::cancel;
    case ButtonSet::yes_no:
      return Answer::no;
  }
  // Reached only for a value outside the three named button sets.
  return Answer::cancel;
}

bool offered(Answer answer, ButtonSet buttons) {
  switch (buttons) {
    case ButtonSet::ok:
      return answer == Answer::ok;
    case ButtonSet::cancel:
      return answer == Answer::cancel;
    case ButtonSet::yes_no:
      return answer == Answer::yes || answer == Answer::no;
  }
  return false;
}

}  // namespace

bool HeadlessBackend::acts(const Component& component) const { return !quitting() && component.usable(); }

bool HeadlessBackend::press(Button& button) {
  if (!acts(button)) return false;
  // note_focus, not set_focus: the press itself moved the focus, so focus_requests does not grow.
  button.form().note_focus(&button);  // a pressed button has the keyboard
  button.click();
  return true;
}

bool HeadlessBackend::press(RadioButton& button) {
  if (!acts(button)) return false;
  button.form().note_focus(&button);
  button.click();
  return true;
}

bool HeadlessBackend::type(Edit& edit, std::string_view keys) {
  if (!acts(edit)) return false;
  // Unlike a press, typing requests the focus, so focus_requests grows and a backend sees a new
  // request.
  edit.form().set_focus(&edit);
  for (char key : keys) edit.type_key(key);
  return true;
}

bool HeadlessBackend::paste(Edit& edit, std::string_view text) {
  if (!acts(edit)) return false;
  edit.form().set_focus(&edit);
  edit.paste(text);
  return true;
}

bool HeadlessBackend::pick(ListChoice& list, int row) { return acts(list) && list.pick(row); }

bool HeadlessBackend::pick(DirectoryList& list, int row) { return acts(list) && list.pick(row); }

bool HeadlessBackend::try_close(Form& form) {
  if (quitting() || form.refuse_close) return false;
  form.visible = false;
  form.close_modal(ModalResult::cancel);
  return true;
}

void HeadlessBackend::show_main(Form& form) {
  form.visible = true;
  if (form.on_show) form.on_show();
}

ModalResult HeadlessBackend::show_modal(Form& dialog) {
  dialogs_shown_.push_back(dialog.name());
  // Reset first, so that a result left from an earlier showing of the same dialog cannot end this
  // showing at once.
  dialog.modal_result = ModalResult::none;
  dialog.visible = true;
  if (dialog.on_show) dialog.on_show();
  if (!dialogs_.empty()) {
    DialogScript script = std::move(dialogs_.front());
    dialogs_.pop_front();
    script(dialog);
  }
  if (dialog.modal_result == ModalResult::none) dialog.modal_result = ModalResult::cancel;
  dialog.visible = false;
  return dialog.modal_result;
}

Answer HeadlessBackend::message_box(std::string_view text, Icon icon, ButtonSet buttons) {
  Answer answer = dismissal(buttons);
  if (!answers_.empty()) {
    // An answer the buttons do not offer is still taken off the queue, and the dismissal answer is
    // used instead. For example, a queued yes for an ok box gives ok.
    if (offered(answers_.front(), buttons)) answer = answers_.front();
    answers_.pop_front();
  }
  boxes_.push_back({std::string(text), icon, buttons, answer});
  return answer;
}

void HeadlessBackend::quit(int status) {
  // Later calls keep the first status, so quitting() stays true from the first quit on.
  if (!exit_status_) exit_status_ = status;
}

}  // namespace installer::forms
