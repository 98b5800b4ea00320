// The components of a form: what a page holds, as plain state and events.
//
// A component has a kind, a name, a place in its parent (pixels, relative to
// the parent's client area), a caption, and visible/enabled flags. Acting on
// a component (`click`, `type_key`, `paste`, `pick`) is what a user does; it
// changes the state and raises the component's event. Setting a property from
// code changes the state; only text changes raise the change event, as the
// platform's edits do. A backend draws this state and feeds the user's acts
// back through the same calls, so the wizard sees one behaviour on every
// screen. Nothing here touches the operating system.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/forms/backend.h"
#include "installer/forms/key_filter.h"

namespace installer::forms {

class Form;

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

enum class Kind {
  form,
  panel,
  group,
  label,
  button,
  edit,
  validating_edit,
  drop_down_list,
  combo_box,
  memo,
  radio_button,
  status_bar,
  drive_list,
  directory_list
};

enum class FontStyle { normal, heading };
enum class Bevel { none, raised_in_lowered_out, lowered_in };

class Component {
 public:
  Component(Form& form, Component* parent, Kind kind, std::string name, Geometry place);
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Component* parent() const { return parent_; }
  Form& form() const { return form_; }
  const std::vector<Component*>& children() const { return children_; }

  // Shown on screen: visible itself and every container around it.
  bool showing() const;
  // A user can act on it: showing, and enabled itself and in every container.
  bool usable() const;

  Geometry geometry;
  std::string caption;
  bool visible = true;
  bool enabled = true;
  FontStyle font = FontStyle::normal;
  Bevel bevel = Bevel::none;

 private:
  Form& form_;
  Component* parent_;
  Kind kind_;
  std::string name_;
  std::vector<Component*> children_;
};

class Button : public Component {
 public:
  using Component::Component;
  // A press: closes a modal form with `modal_result` when one is set, then
  // raises `on_click`.
  void click();

  bool is_default = false;
  ModalResult modal_result = ModalResult::none;
  std::function<void()> on_click;
};

class Edit : public Component {
 public:
  Edit(Form& form, Component* parent, Kind kind, std::string name, Geometry place);

  const std::string& text() const { return state_.text; }
  // Replaces the text (caret to its end) and raises the change event.
  void set_text(std::string_view text);
  const EditState& state() const { return state_; }
  void select(std::size_t start, std::size_t length);
  void place_caret(std::size_t position);

  // One key typed by the user (Backspace is 8). Read-only edits ignore keys.
  virtual void type_key(char key);
  // Text pasted at the caret, replacing the selection.
  void paste(std::string_view text);

  bool read_only = false;
  std::function<void()> on_change;

 protected:
  virtual void change();
  EditState state_;
};

// An edit that lets through only the keys its rule allows.
class ValidatingEdit : public Edit {
 public:
  ValidatingEdit(Form& form, Component* parent, Kind kind, std::string name, Geometry place);

  const KeyRule& rule() const { return rule_; }
  void set_keys(std::string keys);  // stores the set and filters the text at once
  void set_use_keys(UseKeys use);
  void type_key(char key) override;

 protected:
  void change() override;

 private:
  void filter_now();
  KeyRule rule_;
};

// A drop-down list, an editable combo box or a drive list: rows and a choice.
class ListChoice : public Component {
 public:
  using Component::Component;

  const std::vector<std::string>& items() const { return items_; }
  void set_items(std::vector<std::string> items);  // no row chosen afterwards
  void add_item(std::string item);
  int index() const { return index_; }
  // Chooses a row from code (-1: none); the text follows; no event.
  void set_index(int index);
  // The user picks a row: as set_index, then raises `on_change`.
  bool pick(int index);
  const std::string& text() const { return text_; }
  // The typed text of an editable combo box; ignored by the other kinds.
  void set_text(std::string_view text);

  std::function<void()> on_change;

 private:
  std::vector<std::string> items_;
  int index_ = -1;
  std::string text_;
};

class Memo : public Component {
 public:
  using Component::Component;
  std::vector<std::string> lines;
  bool read_only = true;
  bool border = false;
  bool menu_colour = false;
};

class RadioButton : public Component {
 public:
  using Component::Component;
  // A press: this button is checked, its siblings unchecked, `on_click` runs.
  void click();
  bool checked = false;
  std::function<void()> on_click;
};

class Label : public Component {
 public:
  using Component::Component;
  bool word_wrap = true;
};

// The directory tree list of a directory dialog: the rows are the current
// directory's ancestors, itself and its subdirectories; the dialog fills them
// and selects the current directory's row. Selecting a row (a single click,
// Up, Down) only marks it; picking one (a double click, Enter) asks to enter
// it.
class DirectoryList : public Component {
 public:
  using Component::Component;

  struct Row {
    std::string label;
    std::string path;
    int depth = 0;
  };
  std::string directory;
  std::vector<Row> rows;
  int selected = -1;
  // The user selects a row: no event.
  bool select(int row);
  // The user picks a row; the owner decides where the list goes.
  bool pick(int row);
  std::function<void(const std::string& requested)> on_change;
};

}  // namespace installer::forms
