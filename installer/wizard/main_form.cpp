/*
 * Builds the wizard's main window entirely in MainForm's constructor. Small helpers add each kind
 * of component to the form under a given parent, with a name and geometry, and return it. The
 * member initializer list keeps references to the components the wizard later reads or wires. The
 * six pages are panels at the same place on the form, and every other control hangs under a page,
 * a radio group or a sub-panel. The constructor body adds the remaining labels and sets the
 * starting visibility and flags, attaching no handlers.
 */
#include "installer/wizard/main_form.h"

#include "installer/engine/email_check.h"
#include "installer/wizard/messages.h"

namespace installer::wizard {

namespace {

using forms::Component;
using forms::Form;
using forms::Geometry;
using forms::Kind;

// Page panels start at (8, 8): 8 + 385 + 8 = 401 fills the form's width, and 8 + 240 = 248 leaves
// room for the button row at y = 256.
constexpr int kPageWidth = 385;
constexpr int kPageHeight = 240;
// 369 = 385 - 2 × 8, so a child placed at x = 8 with this width ends 8 pixels before the page's
// right edge.
constexpr int kInner = 369;  // a page's width less its margins

// Adds a page as a direct child of the form at (8, 8) with the page size. Each call gives a
// separate panel, and all six overlap, so only visibility decides which one shows.
Component& page(Form& f, const char* name) {
  auto& p = f.add<Component>(f, Kind::panel, name, {8, 8, kPageWidth, kPageHeight});
  p.bevel = forms::Bevel::raised_in_lowered_out;
  return p;
}

// Returns the added label so callers can store it or adjust it further, as heading does with the
// font.
forms::Label& label(Form& f, Component& parent, const char* name, Geometry g, const char* caption) {
  auto& l = f.add<forms::Label>(parent, Kind::label, name, g);
  l.caption = caption;
  return l;
}

// A page title uses the full inner width at the top of the page (y = 4, 20 high) and the heading
// font; body text on those pages starts just below it, at y = 25 or 26.
forms::Label& heading(Form& f, Component& parent, const char* name, const char* caption) {
  auto& l = label(f, parent, name, {8, 4, kInner, 20}, caption);
  l.font = forms::FontStyle::heading;
  return l;
}

forms::Button& button(Form& f, Component& parent, const char* name, Geometry g, const char* caption) {
  auto& b = f.add<forms::Button>(parent, Kind::button, name, g);
  b.caption = caption;
  return b;
}

// read_only is true for the directory fields, which choose_into fills from the directory dialog,
// and false for fields typed by hand, such as the web user and the new alias and cgi-bin URLs.
forms::Edit& edit(Form& f, Component& parent, const char* name, Geometry g, bool read_only) {
  auto& e = f.add<forms::Edit>(parent, Kind::edit, name, g);
  e.read_only = read_only;
  return e;
}

// Keys are given as a string of characters and marked allowed; port_edit gets the ten digits and
// email_edit the engine's email key set.
forms::ValidatingEdit& validating(Form& f, Component& parent, const char* name, Geometry g, const char* keys) {
  auto& e = f.add<forms::ValidatingEdit>(parent, Kind::validating_edit, name, g);
  e.set_keys(keys);
  e.set_use_keys(forms::UseKeys::allowed);
  return e;
}

// kind picks the list style: combo_box for the host list, whose text can also be typed, and
// drop_down_list for the alias and cgi-bin lists.
forms::ListChoice& list(Form& f, Component& parent, const char* name, Geometry g, Kind kind) {
  return f.add<forms::ListChoice>(parent, kind, name, g);
}

// The lines vector is taken by value and moved in, so each memo owns the lines written in the
// constructor; verdict_memo starts empty and gets lines later.
forms::Memo& memo(Form& f, Component& parent, const char* name, Geometry g, std::vector<std::string> lines) {
  auto& m = f.add<forms::Memo>(parent, Kind::memo, name, g);
  m.lines = std::move(lines);
  return m;
}

// Captions matter beyond display: on_alias_choice and on_cgi_choice tell the radios apart by
// comparing caption text, so changing these captions changes which branch those handlers take.
forms::RadioButton& radio(Form& f, Component& parent, const char* name, Geometry g, const char* caption) {
  auto& r = f.add<forms::RadioButton>(parent, Kind::radio_button, name, g);
  r.caption = caption;
  return r;
}

// Sub-panels hold one alternative of a choice; the existing and new panels of a page share the
// same geometry and are switched by visibility alone.
Component& sub_panel(Form& f, Component& parent, const char* name, Geometry g) {
  return f.add<Component>(parent, Kind::panel, name, g);
}

// A group holds a pair of radio buttons; it is created inside the first radio's initializer, and
// the second radio finds it by name.
Component& group(Form& f, Component& parent, const char* name, Geometry g) {
  return f.add<Component>(parent, Kind::group, name, g);
}

}  // namespace

// Members are initialized in the order the header declares them, not the order written here. pages
// must come before anything placed on *pages[i], and each first radio before its partner, which
// looks up the group (alias_choice, cgi_choice) by name and dereferences the result. Button row:
// Back at x = 152, Next at 152 + 75 + 7 = 234, Cancel at 318, ending at 393, 8 short of 401.
MainForm::MainForm(forms::Backend& backend)
    : form(backend, "main_window", text::kTitle, {0, 0, 401, 308}),
      back_button(button(form, form, "back_button", {152, 256, 75, 25}, "<< Back")),
      next_button(button(form, form, "next_button", {234, 256, 75, 25}, text::kNext)),
      cancel_button(button(form, form, "cancel_button", {318, 256, 75, 25}, "Cancel")),
      status_bar(form.add<forms::Label>(form, Kind::status_bar, "status_bar", {0, 289, 401, 19})),
      pages{&page(form, "welcome_page"), &page(form, "parameters_page"), &page(form, "verdict_page"),
            &page(form, "alias_page"),   &page(form, "cgi_page"),        &page(form, "finish_page")},
      welcome_memo(memo(form, *pages[0], "welcome_memo", {8, 8, kInner, 224},
                        {"Welcome to the Velcora Tradewell setup program. This program will install",
                         "Tradewell on your Linux web server.", "",
                         "It is strongly recommended that you close all applications running",
                         "before continuing setup process by pressing \"Next\" button.", "",
                         "Note: This programm is designed to help you to install Tradewell on your",
                         "Linux server. It should be runned on the same computer your web", "server is running on.",
                         "Note: Also it requires you to have administrative (root)",
                         "privileges on this computer to make correct and secure installation of",
                         "Tradewell possible. (Tradewell installation has to set correct permissions",
                         "to Tradewell database directory).", "",
                         "Press \"Next\" to continue, \"Back\" to return to previous dialog and \"Cancel\"",
                         "to abort the installation."})),
      host_combo(list(form, *pages[1], "host_combo", {8, 72, kInner, 22}, Kind::combo_box)),
      port_edit(validating(form, *pages[1], "port_edit", {8, 136, 80, 22}, "0123456789")),
      email_edit(validating(form, *pages[1], "email_edit", {8, 190, 250, 22}, engine::kEmailKeys)),
      verdict_memo(memo(form, *pages[2], "verdict_memo", {8, 8, kInner, 150}, {})),
      extract_dir_label(label(form, *pages[2], "extract_dir_label", {8, 166, kInner, 16},
                              "Select directory for extracting Tradewell")),
      extract_dir_edit(edit(form, *pages[2], "extract_dir_edit", {8, 186, 332, 22}, true)),
      extract_dir_button(button(form, *pages[2], "extract_dir_button", {344, 186, 33, 22}, "...")),
      existing_alias_radio(radio(form, group(form, *pages[3], "alias_choice", {8, 102, kInner, 30}),
                                 "existing_alias_radio", {8, 5, 150, 20}, "Use existing")),
      new_alias_radio(radio(form, *form.find("alias_choice"), "new_alias_radio", {188, 5, 150, 20}, "Create new")),
      existing_alias_panel(sub_panel(form, *pages[3], "existing_alias_panel", {8, 136, kInner, 98})),
      alias_url_combo(list(form, existing_alias_panel, "alias_url_combo", {112, 4, 253, 22}, Kind::drop_down_list)),
      alias_dir_combo(list(form, existing_alias_panel, "alias_dir_combo", {112, 32, 253, 22}, Kind::drop_down_list)),
      install_dir_edit(edit(form, existing_alias_panel, "install_dir_edit", {112, 60, 217, 22}, true)),
      install_dir_button(button(form, existing_alias_panel, "install_dir_button", {332, 60, 33, 22}, "...")),
      new_alias_panel(sub_panel(form, *pages[3], "new_alias_panel", {8, 136, kInner, 98})),
      new_alias_url_edit(edit(form, new_alias_panel, "new_alias_url_edit", {112, 4, 253, 22}, false)),
      new_alias_dir_edit(edit(form, new_alias_panel, "new_alias_dir_edit", {112, 32, 217, 22}, true)),
      new_alias_dir_button(button(form, new_alias_panel, "new_alias_dir_button", {332, 32, 33, 22}, "...")),
      web_user_edit(edit(form, *pages[4], "web_user_edit", {8, 64, 180, 22}, false)),
      existing_cgi_radio(radio(form, group(form, *pages[4], "cgi_choice", {8, 152, kInner, 28}), "existing_cgi_radio",
                               {8, 4, 170, 20}, "Use existing cgi-bin")),
      new_cgi_radio(radio(form, *form.find("cgi_choice"), "new_cgi_radio", {188, 4, 170, 20}, "Create new cgi-bin")),
      existing_cgi_panel(sub_panel(form, *pages[4], "existing_cgi_panel", {8, 180, kInner, 58})),
      cgi_dir_combo(list(form, existing_cgi_panel, "cgi_dir_combo", {112, 4, 253, 22}, Kind::drop_down_list)),
      cgi_url_combo(list(form, existing_cgi_panel, "cgi_url_combo", {112, 32, 253, 22}, Kind::drop_down_list)),
      new_cgi_panel(sub_panel(form, *pages[4], "new_cgi_panel", {8, 180, kInner, 58})),
      new_cgi_dir_edit(edit(form, new_cgi_panel, "new_cgi_dir_edit", {112, 4, 217, 22}, true)),
      new_cgi_dir_button(button(form, new_cgi_panel, "new_cgi_dir_button", {332, 4, 33, 22}, "...")),
      new_cgi_url_edit(edit(form, new_cgi_panel, "new_cgi_url_edit", {112, 32, 253, 22}, false)),
      restart_memo(memo(form, *pages[5], "restart_memo", {8, 8, kInner, 110},
                        {"Now you have to restart (start and stop again) your web server ",
                         "so that changes in web server properties can take effect. Next ",
                         "press \"Finish\" button for finilizing installation.", "",
                         "Note: Use systemctl for restarting web server."})),
      finish_address_label(
          label(form, *pages[5], "finish_address_label", {8, 126, kInner, 60}, "After finishing installation go ")) {
  // Next becomes the default button, and Back starts disabled because step 0 has no earlier page;
  // show_current_page enables Back again whenever the step is not 0.
  form.refuse_close = true;
  back_button.enabled = false;
  next_button.is_default = true;
  welcome_memo.menu_colour = true;
  restart_memo.border = true;

  // The labels whose references MainForm does not keep are added here, after the initializer list;
  // their names still let form.find reach them.
  heading(form, *pages[1], "parameters_heading", "Web-server external parameters");
  label(form, *pages[1], "host_label", {8, 26, kInner, 44},
        "Your computer may have several domain names. Please select one the web server is "
        "configured to respond on. If no computer names was detected, enter computer name manually.");
  label(form, *pages[1], "port_label", {8, 100, kInner, 34},
        "Web server may be configured to run on port number other than 80. If so please enter "
        "port number of your Web server.");
  label(form, *pages[1], "email_label", {8, 170, kInner, 18}, "Your email address");

  heading(form, *pages[3], "alias_heading", "Installation directory");
  label(form, *pages[3], "alias_explanation", {8, 25, kInner, 74},
        "Select directory for Tradewell files to reside. It should be accessible to web server. "
        "There are already some such directories. You can use one of them and create subdirectory "
        "for Tradewell in any one or create a new virtual directory especially for Tradewell.");
  // Labels inside the sub-panels sit at x = 4 and are 104 wide, ending at 108, just left of the
  // controls they name at x = 112. Each label sits two pixels below its control's row (6 vs 4, 34
  // vs 32, 62 vs 60).
  label(form, existing_alias_panel, "alias_url_label", {4, 6, 104, 18}, "Alias");
  label(form, existing_alias_panel, "alias_dir_label", {4, 34, 104, 18}, "Alias directory");
  label(form, existing_alias_panel, "install_dir_label", {4, 62, 104, 18}, "Install to");
  label(form, new_alias_panel, "new_alias_url_label", {4, 6, 104, 18}, "Alias");
  label(form, new_alias_panel, "new_alias_dir_label", {4, 34, 104, 18}, "Alias directory");

  label(form, *pages[4], "web_user_label", {8, 4, kInner, 58},
        "The web server acts as user with specific name accessing data on server disk. "
        "Than Tradewell installation should know the username of this user. If unsure default "
        "should be okey.");
  label(form, *pages[4], "cgi_explanation", {8, 90, kInner, 60},
        "There may be more than one directory where server cgi-scrips reside. You may use one of "
        "existing directories or create a new one. If you create a new directory for cgi scripts, "
        "be sure that web server's user have execute permission for this directory.");
  label(form, existing_cgi_panel, "cgi_dir_label", {4, 6, 104, 18}, "Cgi-bin directory");
  label(form, existing_cgi_panel, "cgi_url_label", {4, 34, 104, 18}, "Cgi-bin alias");
  label(form, new_cgi_panel, "new_cgi_dir_label", {4, 6, 104, 18}, "Cgi-bin directory");
  label(form, new_cgi_panel, "new_cgi_url_label", {4, 34, 104, 18}, "Cgi-bin alias");

  // Both choices start on "existing": each such radio is checked and the matching new panel
  // hidden, leaving the existing panel showing, as the radio handlers show it for that caption.
  existing_alias_radio.checked = true;
  new_alias_panel.visible = false;
  existing_cgi_radio.checked = true;
  new_cgi_panel.visible = false;
  // Every page from index 1 on is hidden, so the welcome page is the only one visible;
  // Wizard::show_page later keeps exactly one page visible by index.
  for (std::size_t i = 1; i < pages.size(); ++i) pages[i]->visible = false;
}

}  // namespace installer::wizard
