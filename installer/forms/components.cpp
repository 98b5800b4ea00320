/*
 * Holds the state and events of form components, with no drawing. A component registers with its
 * parent on construction, and showing and usable walk that parent chain. Edits keep text, caret
 * and selection in EditState and raise on_change through the virtual change. ValidatingEdit
 * overrides change to filter the text first, so every text change an edit makes passes through its
 * rule before any handler sees it.
 */
#include "installer/forms/components.h"

#include <algorithm>

#include "installer/forms/form.h"

namespace installer::forms {

Component::Component(Form& form, Component* parent, Kind kind, std::string name, Geometry geometry_)
    : geometry(geometry_), form_(form), parent_(parent), kind_(kind), name_(std::move(name)) {
  // Children are kept in creation order; RadioButton::click walks this list to uncheck siblings.
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

bool Component::showing() const {
  for (const Component* c = this; c != nullptr; c = c->parent_) {
    // Any hidden container up the chain hides the component, whatever its own flag.
    if (!c->visible) return false;
  }
  return true;
}

bool Component::usable() const {
  for (const Component* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible || !c->enabled) return false;
  }
  return true;
}

void Button::click() {
  // The modal result is handed to the form before on_click runs.
  if (modal_result != ModalResult::none) form().close_modal(modal_result);
  if (on_click) on_click();
}

Edit::Edit(Form& form, Component* parent, Kind kind, std::string name, Geometry geometry_)
    : Component(form, parent, kind, std::move(name), geometry_) {}

void Edit::set_text(std::string_view text) {
  state_.text.assign(text);
  // place_caret drops any selection; change is virtual, so a ValidatingEdit filters the new text
  // before on_change.
  place_caret(state_.text.size());
  change();
}

void Edit::select(std::size_t start, std::size_t length) {
  start = std::min(start, state_.text.size());
  // Both bounds are clamped: with text "abc", select(2, 5) gives start 2, length 1, caret 3.
  length = std::min(length, state_.text.size() - start);
  state_.selection_start = start;
  state_.selection_length = length;
  state_.caret = start + length;
}

void Edit::place_caret(std::size_t position) {
  state_.caret = std::min(position, state_.text.size());
  state_.selection_start = state_.caret;
  state_.selection_length = 0;
}

void Edit::type_key(char key) {
  if (read_only) return;
  const KeyRule everything{};  // nothing forbidden
  // Keys that change nothing raise no event.
  if (apply_key(state_, key, everything) != KeyOutcome::nothing) change();
}

void Edit::paste(std::string_view text) {
  if (read_only) return;
  std::string& t = state_.text;
  t.erase(state_.selection_start, state_.selection_length);
  t.insert(state_.selection_start, text);
  // The caret ends after the inserted text; the event is raised even when nothing was pasted.
  place_caret(state_.selection_start + text.size());
  change();
}

void Edit::change() {
  if (on_change) on_change();
}

ValidatingEdit::ValidatingEdit(Form& form, Component* parent, Kind kind, std::string name, Geometry geometry_)
    : Edit(form, parent, kind, std::move(name), geometry_) {}

void ValidatingEdit::set_keys(std::string keys) {
  rule_.keys = std::move(keys);
  filter_now();
}

void ValidatingEdit::set_use_keys(UseKeys use) {
  rule_.use = use;
  filter_now();
}

void ValidatingEdit::filter_now() {
  std::string kept = filter_text(state_.text, rule_);
  // An unchanged text keeps its caret and selection.
  if (kept == state_.text) return;
  // The caret stays before the same kept character.
  const std::size_t caret_kept = filter_text(std::string_view(state_.text).substr(0, state_.caret), rule_).size();
  state_.text = std::move(kept);
  place_caret(caret_kept);
}

void ValidatingEdit::change() {
  // Filtering comes first, so on_change always sees the filtered text; filter_now alone raises no
  // event.
  filter_now();
  Edit::change();
}

void ValidatingEdit::type_key(char key) {
  if (read_only) return;
  switch (apply_key(state_, key, rule_)) {
    case KeyOutcome::refused:
      // A refused key beeps through the form's backend and raises no change event.
      form().backend().beep();
      break;
    case KeyOutcome::inserted:
    case KeyOutcome::erased:
      change();
      break;
    case KeyOutcome::nothing:
      break;
  }
}

void ListChoice::set_items(std::vector<std::string> items) {
  items_ = std::move(items);
  // Through set_index(-1), a list's text is cleared, while a combo box keeps its typed text.
  set_index(-1);
}

// The current index and text stay as they are.
void ListChoice::add_item(std::string item) { items_.push_back(std::move(item)); }

void ListChoice::set_index(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    index_ = -1;
    // Only a combo box keeps text that matches no row.
    if (kind() != Kind::combo_box) text_.clear();
    return;
  }
  index_ = index;
  text_ = items_[static_cast<std::size_t>(index)];
}

bool ListChoice::pick(int index) {
  // An index out of range changes nothing and raises no event.
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  set_index(index);
  if (on_change) on_change();
  return true;
}

void ListChoice::set_text(std::string_view text) {
  if (kind() != Kind::combo_box) return;
  text_.assign(text);
  index_ = -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // The loop does not stop, so with duplicate items the last matching row is chosen.
    if (items_[i] == text_) index_ = static_cast<int>(i);
  }
}

void RadioButton::click() {
  if (parent() != nullptr) {
    for (Component* sibling : parent()->children()) {
      // This button is unchecked with its siblings and checked again below; components of other
      // kinds are left alone.
      if (sibling->kind() == Kind::radio_button) static_cast<RadioButton*>(sibling)->checked = false;
    }
  }
  checked = true;
  if (on_click) on_click();
}

bool DirectoryList::select(int row) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  selected = row;
  return true;
}

bool DirectoryList::pick(int row) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  // The path is copied, so the handler may refill rows while it still uses the path.
  const std::string requested = rows[static_cast<std::size_t>(row)].path;
  if (on_change) on_change(requested);
  return true;
}

}  // namespace installer::forms
