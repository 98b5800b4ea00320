// The FLTK widgets that show the forms' components where FLTK's own do not
// behave as the components do.
//
// Each takes its component and an `acted` call that the backend runs after
// the user changed something, so every shown form follows at once.
//   PlainText         a label: the text drawn as it stands ("@" is no symbol),
//                     wrapped in its box or on one line.
//   EditWidget        an edit whose keys and pastes go through the component,
//                     so a validating edit filters them (and beeps).
//   ComboWidget       an editable combo box whose list drops down under the
//                     whole field, inside the window, not beside its button;
//                     from the keyboard with Alt+Down or F4, as elsewhere.
//   DirectoryBrowser  the directory list: a click, Up and Down select a row,
//                     a double click or Enter enters it.
#pragma once
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Button.H>

#include <functional>
#include <string>
#include <string_view>

#include "installer/forms/components.h"

namespace installer::window {

using Acted = std::function<void()>;

// A list row as Fl_Menu_::add reads it: "/" would open a submenu, "\" escape,
// "_" draw a divider, "&" underline and "@" start a symbol.
std::string menu_label(std::string_view text);

class PlainText : public Fl_Box {
 public:
  PlainText(int x, int y, int w, int h, bool wrap);
  void text(std::string t);
  const std::string& text() const { return text_; }

 protected:
  void draw() override;

 private:
  std::string text_;
};

class EditWidget : public Fl_Input {
 public:
  EditWidget(int x, int y, int w, int h, forms::Edit& model, Acted acted);
  int handle(int event) override;

 private:
  void take_caret();
  void pull();
  void put_back();

  forms::Edit& model_;
  Acted acted_;
};

class ComboWidget : public Fl_Group {
 public:
  ComboWidget(int x, int y, int w, int h, forms::ListChoice& model, Acted acted);
  Fl_Input& input() { return *input_; }
  Fl_Menu_Button& button() { return *button_; }
  // Shows the component's rows and text.
  void show_model();
  // Drops the list under the field; a row picked goes to the component.
  void drop_list();

 private:
  class DropButton;
  class TypedInput;
  forms::ListChoice& model_;
  Acted acted_;
  Fl_Input* input_;
  Fl_Menu_Button* button_;
  std::vector<std::string> shown_rows_;
};

class DirectoryBrowser : public Fl_Hold_Browser {
 public:
  DirectoryBrowser(int x, int y, int w, int h, forms::DirectoryList& model, Acted acted);
  int handle(int event) override;
  // Shows the component's rows and selected row.
  void show_model();
  // The middle of a row as drawn, in window coordinates, or -1 when the
  // row is scrolled out of sight: where a pointer goes to click it.
  int row_middle(int row) const;

 private:
  void enter_selected();

  forms::DirectoryList& model_;
  Acted acted_;
  std::vector<std::string> shown_rows_;
};

}  // namespace installer::window
