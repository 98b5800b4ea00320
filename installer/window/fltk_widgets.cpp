/*
 * Subclasses FLTK widgets so that input goes through the forms' components and their state is
 * drawn back. Each widget holds its component and an `acted` callback. Input handlers change the
 * component first, copy its text, caret or row back onto the widget, then call `acted`. The
 * show_model methods go the other way and rebuild rows only when the text list differs from the
 * one last shown.
 */
#include "installer/window/fltk_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace installer::window {

// A slash, backslash or underscore gets a backslash before it, and an ampersand or at sign is
// doubled; e.g. a/b_@ becomes a\/b\_@@.
std::string menu_label(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '/' || c == '\\' || c == '_') out.push_back('\\');
    if (c == '&' || c == '@') out.push_back(c);
    out.push_back(c);
  }
  return out;
}

PlainText::PlainText(int x, int y, int w, int h, bool wrap) : Fl_Box(x, y, w, h) {
  align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | (wrap ? FL_ALIGN_WRAP : 0));
}

// Unchanged text returns early and skips the redraw.
void PlainText::text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  redraw();
}

void PlainText::draw() {
  draw_box();
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  // The text is drawn directly rather than through label(), with symbol drawing off (the last
  // argument), so '@' is an ordinary character; the 3 and 1 pixel insets match the 6 and 2 taken
  // from the width and height.
  fl_draw(text_.c_str(), x() + 3, y() + 1, w() - 6, h() - 2, align(), nullptr, 0);
}

EditWidget::EditWidget(int x, int y, int w, int h, forms::Edit& model, Acted acted)
    : Fl_Input(x, y, w, h), model_(model), acted_(std::move(acted)) {}

int EditWidget::handle(int event) {
  // The current selection is handed over first, so the component's paste can replace what the user
  // selected; put_back then shows its result.
  if (event == FL_PASTE) {
    take_caret();
    model_.paste(std::string_view(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())));
    put_back();
    return 1;
  }
  // Backspace and printable text go to the component instead of Fl_Input, so a validating edit can
  // refuse them; a readonly input falls through to Fl_Input.
  if (event == FL_KEYBOARD && !readonly()) {
    take_caret();
    const int key = Fl::event_key();
    if (key == FL_BackSpace) {
      model_.type_key(forms::kBackspace);
      put_back();
      return 1;
    }
    const bool command = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
    const char* typed = Fl::event_text();
    // Ctrl, Alt or Meta combinations and control characters are left to Fl_Input; printable text
    // reaches the component one byte at a time, so a multibyte UTF-8 character becomes several
    // type_key calls.
    if (!command && Fl::event_length() > 0 && static_cast<unsigned char>(typed[0]) >= 32 && typed[0] != 127) {
      for (int i = 0; i < Fl::event_length(); ++i) model_.type_key(typed[i]);
      put_back();
      return 1;
    }
  }
  const int handled = Fl_Input::handle(event);
  // After Fl_Input handled a key itself, pull carries any text change into the component; pointer
  // events only update its selection.
  if (event == FL_KEYBOARD) {
    pull();
  } else if (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE) {
    take_caret();
  }
  return handled;
}

void EditWidget::take_caret() {
  // The selection goes over as start and length whichever end the caret is at; e.g. position 7 and
  // mark 3 give select(3, 4).
  const auto a = static_cast<std::size_t>(std::min(position(), mark()));
  const auto b = static_cast<std::size_t>(std::max(position(), mark()));
  model_.select(a, b - a);
  if (a == b) model_.place_caret(a);
}

// Text the input changed itself on a key (cut, undo, Delete) goes to the component.
void EditWidget::pull() {
  // On a difference, Fl_Input's text replaces the component's while keeping Fl_Input's caret, and
  // put_back then shows the component's text.
  if (model_.text() != value()) {
    const int caret = position();
    model_.set_text(value());
    model_.place_caret(static_cast<std::size_t>(caret));
    put_back();
    return;
  }
  take_caret();
}

void EditWidget::put_back() {
  if (model_.text() != value()) value(model_.text().c_str());
  const auto& s = model_.state();
  // position(p, m) takes the cursor and then the mark, so a selection is shown with the cursor at
  // its end.
  if (s.selection_length > 0) {
    position(static_cast<int>(s.selection_start + s.selection_length), static_cast<int>(s.selection_start));
  } else {
    position(static_cast<int>(s.caret));
  }
  acted_();
}

// The combo box's button: its list drops under the whole combo box.
class ComboWidget::DropButton : public Fl_Menu_Button {
 public:
  DropButton(int x, int y, int w, int h, ComboWidget& combo) : Fl_Menu_Button(x, y, w, h), combo_(combo) {}

  int handle(int event) override {
    const bool opens = event == FL_PUSH || (event == FL_KEYBOARD && Fl::focus() == this &&
                                            (Fl::event_key() == ' ' || Fl::event_key() == FL_Down));
    if (!opens) return Fl_Menu_Button::handle(event);
    combo_.drop_list();
    return 1;
  }

 protected:
  // The arrow of a drop-down list, as the window's other lists draw it.
  void draw() override {
    draw_box(value() >= 0 && Fl::pushed() == this ? FL_DOWN_BOX : FL_UP_BOX, color());
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    const int cx = x() + w() / 2;
    const int cy = y() + h() / 2;
    // A downward triangle 8 pixels wide and 4 high, centred in the button.
    fl_polygon(cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 2);
  }

 private:
  ComboWidget& combo_;
};

// The combo box's field: Alt+Down and F4 drop the list.
class ComboWidget::TypedInput : public Fl_Input {
 public:
  TypedInput(int x, int y, int w, int h, ComboWidget& combo) : Fl_Input(x, y, w, h), combo_(combo) {}

  int handle(int event) override {
    // F4, or Down with Alt held, drops the list; every other key edits the field as in any
    // Fl_Input.
    const bool drops = event == FL_KEYBOARD &&
                       (Fl::event_key() == FL_F + 4 || (Fl::event_key() == FL_Down && Fl::event_state(FL_ALT) != 0));
    if (!drops) return Fl_Input::handle(event);
    combo_.drop_list();
    return 1;
  }

 private:
  ComboWidget& combo_;
};

void ComboWidget::drop_list() {
  const Fl_Menu_Item* rows = button_->menu();
  // A menu with no rows, or with only its end marker, drops nothing.
  if (rows == nullptr || rows->text == nullptr) return;
  button_->redraw();
  // No row is given as the current one: FLTK would lay that row over the field.
  const Fl_Menu_Item* chosen = rows->pulldown(x(), y(), w(), h(), nullptr, button_);
  button_->redraw();
  if (chosen == nullptr) return;
  // The row number is the chosen item's offset from the first item, which holds because the rows
  // are added flat and menu_label keeps '/' from making submenus.
  model_.pick(static_cast<int>(chosen - rows));
  acted_();
}

ComboWidget::ComboWidget(int x, int y, int w, int h, forms::ListChoice& model, Acted acted)
    : Fl_Group(x, y, w, h), model_(model), acted_(std::move(acted)) {
  // The input fills the inside of the sunken box, less a 20-pixel button at the right; e.g. a
  // 200-wide combo with a 2-pixel frame gives a 176-wide input at x+2 and the button at x+178.
  constexpr int kButton = 20;
  box(FL_DOWN_BOX);
  const int dx = Fl::box_dx(box());
  const int dy = Fl::box_dy(box());
  input_ = new TypedInput(x + dx, y + dy, w - 2 * dx - kButton, h - 2 * dy, *this);
  input_->box(FL_FLAT_BOX);
  // With FL_WHEN_CHANGED every edit calls back at once and copies the whole text into the
  // component.
  input_->when(FL_WHEN_CHANGED);
  input_->callback(
      [](Fl_Widget* widget, void* data) {
        auto* combo = static_cast<ComboWidget*>(data);
        combo->model_.set_text(static_cast<Fl_Input*>(widget)->value());
        combo->acted_();
      },
      this);
  button_ = new DropButton(x + w - dx - kButton, y + dy, kButton, h - 2 * dy, *this);
  end();
  resizable(input_);
}

void ComboWidget::show_model() {
  // Rows are rebuilt only when the items changed; the text is compared separately, because typing
  // changes it without changing the rows.
  if (shown_rows_ != model_.items()) {
    button_->clear();
    for (const auto& item : model_.items()) button_->add(menu_label(item).c_str());
    shown_rows_ = model_.items();
  }
  if (model_.text() != input_->value()) input_->value(model_.text().c_str());
}

DirectoryBrowser::DirectoryBrowser(int x, int y, int w, int h, forms::DirectoryList& model, Acted acted)
    : Fl_Hold_Browser(x, y, w, h), model_(model), acted_(std::move(acted)) {
  // format_char(0) turns off the browser's '@' formatting codes, so a directory name is shown as
  // it stands.
  format_char(0);
  when(FL_WHEN_CHANGED);
  callback(
      [](Fl_Widget* widget, void*) {
        auto* browser = static_cast<DirectoryBrowser*>(widget);
        // Browser lines count from 1 and the component's rows from 0; with no line selected
        // value() is 0, which gives select(-1).
        browser->model_.select(browser->value() - 1);
        browser->acted_();
      },
      nullptr);
}

int DirectoryBrowser::handle(int event) {
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    enter_selected();
    return 1;
  }
  const int handled = Fl_Hold_Browser::handle(event);
  // The second press of a double click selected the row again; its release enters it.
  if (event == FL_RELEASE && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0 && Fl::event_inside(this)) {
    Fl::event_clicks(0);  // a third press starts a new click
    enter_selected();
  }
  return handled;
}

void DirectoryBrowser::enter_selected() {
  // Nothing is entered while no line is selected.
  if (value() <= 0) return;
  model_.select(value() - 1);
  model_.pick(value() - 1);
  acted_();
}

int DirectoryBrowser::row_middle(int row) const {
  int x = 0, y = 0, w = 0, h = 0;
  bbox(x, y, w, h);
  int top = y - position();
  for (int line = 1; line <= size(); ++line) {
    const int height = item_height(find_line(line));
    if (line == row + 1) {
      const int middle = top + height / 2;
      return middle >= y && middle < y + h ? middle : -1;
    }
    top += height;
  }
  return -1;
}

void DirectoryBrowser::show_model() {
  std::vector<std::string> shown;
  shown.reserve(model_.rows.size());
  for (const auto& row : model_.rows) {
    // Each level of depth indents two spaces; e.g. depth 2 with label usr becomes four spaces then
    // usr.
    shown.push_back(std::string(static_cast<std::size_t>(row.depth) * 2, ' ') + row.label);
  }
  if (shown_rows_ != shown) {
    clear();
    for (const auto& line : shown) add(line.c_str());
    shown_rows_ = std::move(shown);
    if (model_.selected >= 0) {
      value(model_.selected + 1);
      middleline(model_.selected + 1);
    }
  }
  if (model_.selected + 1 != value()) value(model_.selected >= 0 ? model_.selected + 1 : 0);
}

}  // namespace installer::window
