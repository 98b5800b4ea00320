/*
 * Shows the forms model with FLTK. Each Form gets a View that builds one widget per Component,
 * binds the widget callbacks back to the model and copies the model's state into the widgets on
 * each sync. The backend registers a check that FLTK runs before it waits for events, so every
 * shown view is synced after events are handled; callbacks also sync at once through acted().
 * Views are made on first use and live until forget. Modal dialogs and message boxes run their own
 * loop until answered, hidden or quitting.
 */
#include "installer/window/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "installer/window/fltk_widgets.h"

// Fontconfig, which FLTK draws text with, keeps its font cache until the
// process ends; the leak checker of sanitized builds is told so (the hook is
// only read when that checker is linked in).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace installer::window {

namespace {

using forms::Component;
using forms::Kind;

constexpr int kFontSize = 11;     // the forms' 8-point sans-serif
constexpr int kHeadingSize = 13;  // the pages' 10-point bold headings
constexpr int kMemoSize = 9;      // a memo's fixed lines fit the page's width

// A label text as FLTK draws it: "@" would start a symbol.
std::string symbol_free(std::string_view text) {
  // "a@b" becomes "a@@b", which FLTK draws as "a@b".
  std::string out;
  for (char c : text) {
    if (c == '@') out.push_back('@');
    out.push_back(c);
  }
  return out;
}

}  // namespace

// One form's widgets. The form itself maps to its window in widgets, and shown_rows keeps the rows
// last put into each drop-down list. The View owns the window, and deleting it deletes every
// widget added to it.
struct FltkBackend::View {
  FltkBackend& backend;
  forms::Form& form;
  Fl_Double_Window* window = nullptr;
  std::map<const Component*, Fl_Widget*> widgets;
  std::map<const Component*, std::vector<std::string>> shown_rows;
  // What a widget's callback acts on: its component, and this view.
  struct Binding {
    Component* component;
    View* view;
  };
  // Each Binding sits behind a unique_ptr so it keeps its address when the vector grows, because
  // the widget callbacks hold the raw pointer as their user data.
  std::vector<std::unique_ptr<Binding>> bindings;
  Binding* bind(Component& c) {
    bindings.push_back(std::make_unique<Binding>(Binding{&c, this}));
    return bindings.back().get();
  }

  View(FltkBackend& b, forms::Form& f) : backend(b), form(f) { build(); }
  ~View() { delete window; }

  void build();
  void build_children(const Component& parent, int dx, int dy);
  Fl_Widget* make(Component& c, int x, int y);
  void sync();
  void sync_one(const Component& c, Fl_Widget& w);
  // Syncs every shown view, not only this one, so a change the model makes to another form is
  // shown too.
  void acted() { backend.sync(); }
  // The component whose widget has the keyboard focus, if it is on this form.
  Component* focused() const;
  void follow_focus();

  // Counts the form's focus requests already applied; follow_focus compares it with
  // form.focus_requests() so each request moves the focus once.
  unsigned focus_requests_done = 0;
};

namespace {

// As the window's callback this replaces FLTK's default hide: a form with refuse_close keeps its
// window open, and any other ends as cancel through close_modal.
void on_window(Fl_Widget*, void* data) {
  // The window manager's close, Escape, the close shortcut.
  auto* view = static_cast<FltkBackend::View*>(data);
  if (view->form.refuse_close) return;
  view->form.close_modal(forms::ModalResult::cancel);
}

}  // namespace

void FltkBackend::View::build() {
  const auto& g = form.geometry;
  // The new window becomes the current group, so the widgets build_children creates go into it
  // until end().
  window = new Fl_Double_Window(g.w, g.h);
  window->copy_label(form.caption.c_str());
  window->callback(on_window, this);
  // Minimum and maximum are the same size, so the window can't be resized away from the form's
  // geometry.
  window->size_range(g.w, g.h, g.w, g.h);
  // For example, a 400-wide form on a 1280-wide screen starts at x 440.
  if (form.centred) window->position((Fl::w() - g.w) / 2, (Fl::h() - g.h) / 2);
  widgets[&form] = window;
  build_children(form, 0, 0);
  window->end();
}

void FltkBackend::View::build_children(const Component& parent, int dx, int dy) {
  for (Component* child : parent.children()) {
    // Component geometry is relative to the parent, while FLTK places widgets in window
    // coordinates, so offsets add up: a button at 5 in a panel at 10 lands at 15.
    const int x = dx + child->geometry.x;
    const int y = dy + child->geometry.y;
    Fl_Widget* w = make(*child, x, y);
    widgets[child] = w;
    // make has already ended each new group so that later siblings are not added to it; only a
    // group with child components is reopened here to receive them.
    if (auto* group = dynamic_cast<Fl_Group*>(w); group != nullptr && !child->children().empty()) {
      group->begin();
      build_children(*child, x, y);
      group->end();
    }
  }
}

Fl_Widget* FltkBackend::View::make(Component& c, int x, int y) {
  const int w = c.geometry.w;
  const int h = c.geometry.h;
  Fl_Widget* made = nullptr;
  switch (c.kind()) {
    case Kind::form:
    case Kind::panel:
    case Kind::group: {
      auto* group = new Fl_Group(x, y, w, h);
      // A group gets an engraved frame, and a panel or form gets a frame from its bevel; any other
      // bevel gets no box.
      group->box(c.kind() == Kind::group                          ? FL_ENGRAVED_FRAME
                 : c.bevel == forms::Bevel::raised_in_lowered_out ? FL_EMBOSSED_FRAME
                 : c.bevel == forms::Bevel::lowered_in            ? FL_THIN_DOWN_FRAME
                                                                  : FL_NO_BOX);
      group->end();
      made = group;
      break;
    }
    case Kind::label:
    case Kind::status_bar: {
      // Only a label can wrap; a status bar stays one line in a sunken box.
      const bool wrap = c.kind() == Kind::label && static_cast<forms::Label&>(c).word_wrap;
      auto* text = new PlainText(x, y, w, h, wrap);
      if (c.kind() == Kind::status_bar) text->box(FL_THIN_DOWN_BOX);
      made = text;
      break;
    }
    case Kind::button: {
      auto& model = static_cast<forms::Button&>(c);
      auto* button = new Fl_Button(x, y, w, h);
      // The default button also answers Enter.
      if (model.is_default) button->shortcut(FL_Enter);
      button->callback(
          [](Fl_Widget*, void* data) {
            auto* pair = static_cast<Binding*>(data);
            auto* bound = static_cast<forms::Button*>(pair->component);
            if (!bound->usable()) return;
            pair->view->form.note_focus(pair->view->focused());
            bound->click();
            pair->view->acted();
          },
          bind(model));
      made = button;
      break;
    }
    case Kind::edit:
    case Kind::validating_edit: {
      auto& model = static_cast<forms::Edit&>(c);
      // The widget is given the model and acted, so typing syncs the views.
      auto* input = new EditWidget(x, y, w, h, model, [this] { acted(); });
      input->readonly(model.read_only ? 1 : 0);
      input->textsize(kFontSize);
      made = input;
      break;
    }
    case Kind::drop_down_list:
    case Kind::drive_list: {
      auto* choice = new Fl_Choice(x, y, w, h);
      choice->textsize(kFontSize);
      choice->callback(
          [](Fl_Widget* widget, void* data) {
            auto* pair = static_cast<Binding*>(data);
            auto* bound = static_cast<forms::ListChoice*>(pair->component);
            // The widget's index goes to the model as it stands; later syncs put the model's index
            // back into the widget.
            bound->pick(static_cast<Fl_Choice*>(widget)->value());
            pair->view->acted();
          },
          bind(c));
      made = choice;
      break;
    }
    case Kind::combo_box: {
      auto* combo = new ComboWidget(x, y, w, h, static_cast<forms::ListChoice&>(c), [this] { acted(); });
      combo->input().textsize(kFontSize);
      combo->button().textsize(kFontSize);
      made = combo;
      break;
    }
    case Kind::memo: {
      auto& model = static_cast<forms::Memo&>(c);
      auto* memo = new Fl_Multiline_Output(x, y, w, h);
      memo->wrap(1);
      memo->textsize(kMemoSize);
      // Without a border the memo is part of the page: no frame, no field of its own colour.
      memo->box(model.border ? FL_DOWN_BOX : FL_FLAT_BOX);
      // Only a bordered memo without menu_colour gets the field colour; every other memo takes the
      // page's background.
      memo->color(model.border && !model.menu_colour ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
      made = memo;
      break;
    }
    case Kind::radio_button: {
      auto* radio = new Fl_Round_Button(x, y, w, h);
      radio->type(FL_RADIO_BUTTON);
      radio->callback(
          [](Fl_Widget*, void* data) {
            auto* pair = static_cast<Binding*>(data);
            auto* bound = static_cast<forms::RadioButton*>(pair->component);
            if (!bound->usable()) return;
            pair->view->form.note_focus(pair->view->focused());
            bound->click();
            pair->view->acted();
          },
          bind(c));
      made = radio;
      break;
    }
    case Kind::directory_list: {
      auto* browser = new DirectoryBrowser(x, y, w, h, static_cast<forms::DirectoryList&>(c), [this] { acted(); });
      browser->textsize(kFontSize);
      made = browser;
      break;
    }
  }
  // Each kind in the switch sets made; heading components get the larger size and a bold font.
  made->labelsize(c.font == forms::FontStyle::heading ? kHeadingSize : kFontSize);
  if (c.font == forms::FontStyle::heading) made->labelfont(FL_HELVETICA_BOLD);
  return made;
}

void FltkBackend::View::sync() {
  if (form.caption != window->label()) window->copy_label(form.caption.c_str());
  for (const auto& [component, widget] : widgets) {
    if (component != &form) sync_one(*component, *widget);
  }
  // Runs after the widgets are shown and activated, so a requested focus can land on a widget that
  // this same pass just enabled.
  follow_focus();
}

Component* FltkBackend::View::focused() const {
  const Fl_Widget* focus = Fl::focus();
  if (focus == nullptr || focus->window() != window) return nullptr;
  // A panel or group matches only when it has the focus itself, so a focused child is not credited
  // to it, while a composite widget such as a combo box matches through any widget inside it.
  for (Component* component : form.all()) {
    const auto shown = widgets.find(component);
    if (shown == widgets.end()) continue;
    const Kind kind = component->kind();
    const bool container = kind == Kind::panel || kind == Kind::group;
    if (shown->second == focus || (!container && shown->second->contains(focus))) return component;
  }
  return nullptr;
}

// A new request moves the focus once the window is on the screen; otherwise
// the form learns where the user put it.
void FltkBackend::View::follow_focus() {
  // A window that is not shown has no focus to read or set; the request stays pending because the
  // counter is not updated.
  if (!window->shown()) return;
  if (form.focus_requests() == focus_requests_done) {
    if (Component* now = focused()) form.note_focus(now);
    return;
  }
  focus_requests_done = form.focus_requests();
  Component* wanted = form.focus();
  auto w = widgets.find(wanted);
  if (wanted == nullptr || w == widgets.end() || !wanted->usable()) return;
  // take_focus answers 0 when the widget declines, and Fl::focus then sets it regardless.
  if (w->second->take_focus() == 0) Fl::focus(w->second);
}

void FltkBackend::View::sync_one(const Component& c, Fl_Widget& w) {
  // While the mouse holds a widget down it is left alone, so a sync can't change it in the middle
  // of a press.
  if (&w == Fl::pushed()) return;  // the mouse is on it: the press ends first
  if (c.visible && !w.visible()) w.show();
  if (!c.visible && w.visible()) w.hide();
  if (c.enabled && !w.active()) w.activate();
  if (!c.enabled && w.active()) w.deactivate();
  switch (c.kind()) {
    case Kind::label:
    case Kind::status_bar:
      static_cast<PlainText&>(w).text(c.caption);
      break;
    case Kind::button:
    case Kind::radio_button:
      // The widget holds the doubled text, so it is compared after symbol_free; a widget with no
      // label is always given one.
      if (w.label() == nullptr || symbol_free(c.caption) != w.label()) w.copy_label(symbol_free(c.caption).c_str());
      if (c.kind() == Kind::radio_button) {
        static_cast<Fl_Round_Button&>(w).value(static_cast<const forms::RadioButton&>(c).checked ? 1 : 0);
      }
      break;
    case Kind::edit:
    case Kind::validating_edit: {
      auto& input = static_cast<Fl_Input&>(w);
      const auto& text = static_cast<const forms::Edit&>(c).text();
      if (text != input.value()) input.value(text.c_str());
      break;
    }
    case Kind::combo_box:
      static_cast<ComboWidget&>(w).show_model();
      break;
    case Kind::drop_down_list:
    case Kind::drive_list: {
      const auto& list = static_cast<const forms::ListChoice&>(c);
      auto& choice = static_cast<Fl_Choice&>(w);
      auto& rows = shown_rows[&c];
      // The menu is cleared and rebuilt only when the rows differ from the ones last shown, not on
      // every sync.
      if (rows != list.items()) {
        choice.clear();
        for (const auto& item : list.items()) choice.add(menu_label(item).c_str());
        rows = list.items();
      }
      choice.value(list.index() >= 0 ? list.index() : -1);
      break;
    }
    case Kind::memo: {
      const auto& lines = static_cast<const forms::Memo&>(c).lines;
      std::string text;
      // Lines {"a", "b"} give "a\nb", with no trailing line break.
      for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
      auto& memo = static_cast<Fl_Multiline_Output&>(w);
      // The text is set only when it differs, so an unchanged memo is not rewritten on every pass.
      if (text != memo.value()) memo.value(text.c_str());
      break;
    }
    case Kind::directory_list:
      static_cast<DirectoryBrowser&>(w).show_model();
      break;
    case Kind::form:
    case Kind::panel:
    case Kind::group:
      break;
  }
}

namespace {

void sync_before_waiting(void* data) { static_cast<FltkBackend*>(data)->sync(); }

}  // namespace

// FLTK calls sync_before_waiting each time before it waits for events, for as long as the backend
// lives.
FltkBackend::FltkBackend() { Fl::add_check(sync_before_waiting, this); }

// Removed so FLTK never calls the check on a destroyed backend.
FltkBackend::~FltkBackend() { Fl::remove_check(sync_before_waiting, this); }

FltkBackend::View& FltkBackend::view_of(forms::Form& form) {
  // operator[] makes an empty slot for a new form, which is filled once; later calls reuse the
  // same View and its widgets.
  auto& view = views_[&form];
  if (!view) view = std::make_unique<View>(*this, form);
  return *view;
}

// Erasing the View deletes its window and widgets, after which widget_of and window_of answer
// nullptr for the form.
void FltkBackend::forget(const forms::Form& form) { views_.erase(&form); }

void FltkBackend::sync() {
  for (auto& [form, view] : views_) {
    // Hidden forms are not synced until they are shown again.
    if (view->window->shown()) view->sync();
  }
}

void FltkBackend::show_main(forms::Form& form) {
  View& view = view_of(form);
  // The main form's caption becomes the title of every later message box.
  title_ = form.caption;
  form.visible = true;
  // on_show runs before the first sync, so what it sets is already shown when the window appears.
  if (form.on_show) form.on_show();
  view.sync();
  view.window->show();
}

forms::ModalResult FltkBackend::show_modal(forms::Form& dialog) {
  View& view = view_of(dialog);
  // Resetting the result keeps a result from an earlier showing from ending this one at once.
  dialog.modal_result = forms::ModalResult::none;
  dialog.visible = true;
  if (dialog.on_show) dialog.on_show();
  view.window->set_modal();
  view.sync();
  view.window->show();
  // follow_focus does nothing before the window is shown, so this second sync applies the focus
  // requested on show.
  view.sync();  // the focus asked for on show
  // The loop ends when the window is hidden, a result is set, quit was called, or Fl::wait reports
  // an error.
  while (view.window->shown() && dialog.modal_result == forms::ModalResult::none && !quitting()) {
    if (Fl::wait() < 0) break;
  }
  view.window->hide();
  dialog.visible = false;
  // A dialog that was closed without a result answers cancel.
  if (dialog.modal_result == forms::ModalResult::none) dialog.modal_result = forms::ModalResult::cancel;
  return dialog.modal_result;
}

forms::Answer FltkBackend::message_box(std::string_view text, forms::Icon icon, forms::ButtonSet buttons) {
  // The focus goes back where it was once the box is answered.
  Fl_Widget* had_focus = Fl::focus();
  // The tracker tells whether the focused widget was deleted while the box was open.
  Fl_Widget_Tracker focus_kept(had_focus);
  const std::string lines = forms::message_lines(text);
  fl_font(FL_HELVETICA, kFontSize);
  int text_w = 360;
  int text_h = 0;
  // fl_measure wraps at the width passed in and answers the width and height used. For example,
  // text that measures 200 by 30 gives a box of 280 by 100.
  fl_measure(lines.c_str(), text_w, text_h, 0);
  text_w = std::max(text_w, 160);
  const int width = text_w + 80;
  const int height = std::max(text_h, 40) + 60;

  std::vector<std::pair<const char*, forms::Answer>> offered;
  switch (buttons) {
    case forms::ButtonSet::ok:
      offered = {{"OK", forms::Answer::ok}};
      break;
    case forms::ButtonSet::cancel:
      offered = {{"Cancel", forms::Answer::cancel}};
      break;
    case forms::ButtonSet::yes_no:
      offered = {{"Yes", forms::Answer::yes}, {"No", forms::Answer::no}};
      break;
  }
  struct Box {
    forms::Answer answer;
    bool closed = false;
  } box{offered.back().second};

  Fl_Double_Window window(width, height);
  window.copy_label(title_.c_str());
  const char* sign = icon == forms::Icon::error ? "X" : icon == forms::Icon::information ? "i" : "?";
  auto* symbol = new Fl_Box(12, 12, 40, 40, sign);
  symbol->box(FL_ROUND_UP_BOX);
  symbol->labelfont(FL_HELVETICA_BOLD);
  symbol->labelsize(24);
  symbol->labelcolor(FL_WHITE);
  symbol->color(icon == forms::Icon::error ? FL_RED : FL_BLUE);
  auto* message = new PlainText(64, 12, text_w + 8, std::max(text_h, 40), true);
  message->labelsize(kFontSize);
  message->text(lines);
  std::vector<std::pair<Box*, forms::Answer>> presses;
  // Reserving first keeps &presses.back() valid for each callback, because emplace_back never
  // reallocates.
  presses.reserve(offered.size());
  // The buttons are right-aligned 82 apart: with two buttons in a 280-wide box they start at 108
  // and 190.
  int x = width - static_cast<int>(offered.size()) * 82 - 8;
  for (const auto& [caption, answer] : offered) {
    auto* b = new Fl_Button(x, height - 36, 75, 25, caption);
    b->labelsize(kFontSize);
    presses.emplace_back(&box, answer);
    b->callback(
        [](Fl_Widget* w, void* data) {
          auto* press = static_cast<std::pair<Box*, forms::Answer>*>(data);
          press->first->answer = press->second;
          press->first->closed = true;
          w->window()->hide();
        },
        &presses.back());
    x += 82;
  }
  window.end();
  // Dismissing only hides the window; box.answer keeps its default.
  window.callback([](Fl_Widget* w, void*) { w->hide(); });  // dismissing counts as the last button
  window.set_modal();
  window.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
  window.show();
  while (window.shown() && !quitting()) {
    if (Fl::wait() < 0) break;
  }
  window.hide();
  // Focus goes back only to a widget that still exists, is visible and is active.
  if (had_focus != nullptr && !focus_kept.deleted() && had_focus->visible_r() && had_focus->active_r()) {
    if (had_focus->take_focus() == 0) Fl::focus(had_focus);
  }
  return box.answer;
}

void FltkBackend::beep() { fl_beep(FL_BEEP_DEFAULT); }

void FltkBackend::quit(int status) {
  // Only the first quit counts; its status is what run answers.
  if (status_) return;
  status_ = status;
  // Hiding every window ends the loop in run and the loops of open dialogs.
  for (auto& [form, view] : views_) view->window->hide();
}

int FltkBackend::run() {
  while (!quitting() && Fl::first_window() != nullptr) {
    if (Fl::wait() < 0) break;
  }
  // When the loop ends without a quit, for example because every window was closed, run answers 1.
  return status_.value_or(1);
}

Fl_Widget* FltkBackend::widget_of(const forms::Component& component) const {
  // The component's form finds the view; a form without a view, or a component without a widget,
  // answers nullptr.
  auto view = views_.find(&component.form());
  if (view == views_.end()) return nullptr;
  auto w = view->second->widgets.find(&component);
  return w == view->second->widgets.end() ? nullptr : w->second;
}

Fl_Window* FltkBackend::window_of(const forms::Form& form) const {
  auto view = views_.find(&form);
  return view == views_.end() ? nullptr : view->second->window;
}

}  // namespace installer::window
