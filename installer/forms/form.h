// A form: a window or dialog that owns its components.
//
// Components are made with `add`, under the form itself or a container of it,
// and live as long as the form. `find` looks one up by name (scripts and
// tests name components as the wizard does). A modal form is closed by a
// button that carries a modal result, or by `close_modal`; the backend ends
// the modal run when `modal_result` is no longer `none`. `on_show` runs each
// time the form is shown. The form holds where the keyboard focus is and
// the requests to move it (`set_focus`). `refuse_close` keeps every outside way of closing
// (window manager, Escape, keyboard shortcut) from closing the form.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "installer/forms/backend.h"
#include "installer/forms/components.h"

namespace installer::forms {

class Form : public Component {
 public:
  Form(Backend& backend, std::string name, std::string caption, Geometry client_area);
  ~Form() override;

  template <typename T>
  T& add(Component& parent, Kind kind, std::string name, Geometry place) {
    auto owned = std::make_unique<T>(*this, &parent, kind, std::move(name), place);
    T& made = *owned;
    owned_.push_back(std::move(owned));
    return made;
  }

  Component* find(std::string_view name) const;
  std::vector<Component*> all() const;

  Backend& backend() const { return backend_; }
  // Where the keyboard focus is, as far as the form knows.
  Component* focus() const { return focus_; }
  // Asks for the keyboard focus to go to `component`: a backend moves it
  // there before it next waits for the user.
  void set_focus(Component* component) {
    focus_ = component;
    ++focus_requests_;
  }
  // The user moved the focus (a backend tells): no request is made.
  void note_focus(Component* component) { focus_ = component; }
  // Counts set_focus calls, so a backend sees a new request.
  unsigned focus_requests() const { return focus_requests_; }

  ModalResult modal_result = ModalResult::none;
  void close_modal(ModalResult result) { modal_result = result; }

  bool refuse_close = false;
  bool centred = true;
  std::function<void()> on_show;

 private:
  Backend& backend_;
  std::vector<std::unique_ptr<Component>> owned_;
  Component* focus_ = nullptr;
  unsigned focus_requests_ = 0;
};

}  // namespace installer::forms
