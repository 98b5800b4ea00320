#include "installer/wizard/main_form.h"

#include "installer/wizard/email_check.h"
#include "installer/wizard/messages.h"

namespace installer::wizard {

namespace {

using forms::Component;
using forms::Form;
using forms::Geometry;
using forms::Kind;

constexpr int kPageWidth = 385;
constexpr int kPageHeight = 240;
constexpr int kInner = 369;   // a page's width less its margins

Component& page(Form& f, const char* name) {
    auto& p = f.add<Component>(f, Kind::panel, name, {8, 8, kPageWidth, kPageHeight});
    p.bevel = forms::Bevel::raised_in_lowered_out;
    return p;
}

forms::Label& label(Form& f, Component& parent, const char* name, Geometry g, const char* caption) {
    auto& l = f.add<forms::Label>(parent, Kind::label, name, g);
    l.caption = caption;
    return l;
}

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

forms::Edit& edit(Form& f, Component& parent, const char* name, Geometry g, bool read_only) {
    auto& e = f.add<forms::Edit>(parent, Kind::edit, name, g);
    e.read_only = read_only;
    return e;
}

forms::ValidatingEdit& validating(Form& f, Component& parent, const char* name, Geometry g,
                                  const char* keys) {
    auto& e = f.add<forms::ValidatingEdit>(parent, Kind::validating_edit, name, g);
    e.set_keys(keys);
    e.set_use_keys(forms::UseKeys::allowed);
    return e;
}

forms::ListChoice& list(Form& f, Component& parent, const char* name, Geometry g, Kind kind) {
    return f.add<forms::ListChoice>(parent, kind, name, g);
}

forms::Memo& memo(Form& f, Component& parent, const char* name, Geometry g,
                  std::vector<std::string> lines) {
    auto& m = f.add<forms::Memo>(parent, Kind::memo, name, g);
    m.lines = std::move(lines);
    return m;
}

forms::RadioButton& radio(Form& f, Component& parent, const char* name, Geometry g, const char* caption) {
    auto& r = f.add<forms::RadioButton>(parent, Kind::radio_button, name, g);
    r.caption = caption;
    return r;
}

Component& sub_panel(Form& f, Component& parent, const char* name, Geometry g) {
    return f.add<Component>(parent, Kind::panel, name, g);
}

Component& group(Form& f, Component& parent, const char* name, Geometry g) {
    return f.add<Component>(parent, Kind::group, name, g);
}

}  // namespace

MainForm::MainForm(forms::Backend& backend)
    : form(backend, "TMainform", text::kTitle, {0, 0, 401, 308}),
      b_back(button(form, form, "b_back", {152, 256, 75, 25}, "<< Back")),
      b_next(button(form, form, "b_next", {234, 256, 75, 25}, text::kNext)),
      b_cancel(button(form, form, "b_cancel", {318, 256, 75, 25}, "Cancel")),
      sb(form.add<forms::Label>(form, Kind::status_bar, "sb", {0, 289, 401, 19})),
      pages{&page(form, "p_0"), &page(form, "p_1"), &page(form, "p_2"),
            &page(form, "p_3"), &page(form, "p_4"), &page(form, "p_5")},
      welcome_text(memo(form, *pages[0], "welcome_text", {8, 8, kInner, 224}, {
          "Welcome to the Velcora Tradewell setup program. This program will install",
          "Tradewell on your Linux web server.",
          "",
          "It is strongly recommended that you close all applications running",
          "before continuing setup process by pressing \"Next\" button.",
          "",
          "Note: This programm is designed to help you to install Tradewell on your",
          "Linux server. It should be runned on the same computer your web",
          "server is running on.",
          "Note: Also it requires you to have administrative (root)",
          "privileges on this computer to make correct and secure installation of",
          "Tradewell possible. (Tradewell installation has to set correct permissions",
          "to Tradewell database directory).",
          "",
          "Press \"Next\" to continue, \"Back\" to return to previous dialog and \"Cancel\"",
          "to abort the installation."})),
      cb_cname(list(form, *pages[1], "cb_cname", {8, 72, kInner, 22}, Kind::combo_box)),
      ed_port(validating(form, *pages[1], "ed_port", {8, 136, 80, 22}, "0123456789")),
      ed_email(validating(form, *pages[1], "ed_email", {8, 190, 250, 22}, kEmailKeys)),
      mem_www(memo(form, *pages[2], "mem_www", {8, 8, kInner, 150}, {})),
      l_ex(label(form, *pages[2], "l_ex", {8, 166, kInner, 16}, "Select directory for extracting Tradewell")),
      ed_ex(edit(form, *pages[2], "ed_ex", {8, 186, 332, 22}, true)),
      b_ex(button(form, *pages[2], "b_ex", {344, 186, 33, 22}, "...")),
      rb_exalias(radio(form, group(form, *pages[3], "GroupBox2", {8, 102, kInner, 30}), "rb_exalias",
                       {8, 5, 150, 20}, "Use existing")),
      rb_newalias(radio(form, *form.find("GroupBox2"), "rb_newalias", {188, 5, 150, 20}, "Create new")),
      p_exalias(sub_panel(form, *pages[3], "p_exalias", {8, 136, kInner, 98})),
      cb_twins_url(list(form, p_exalias, "cb_twins_url", {112, 4, 253, 22}, Kind::drop_down_list)),
      cb_twins_path(list(form, p_exalias, "cb_twins_path", {112, 32, 253, 22}, Kind::drop_down_list)),
      ed_tw_path(edit(form, p_exalias, "ed_tw_path", {112, 60, 217, 22}, true)),
      b_tw_path(button(form, p_exalias, "b_tw_path", {332, 60, 33, 22}, "...")),
      p_newalias(sub_panel(form, *pages[3], "p_newalias", {8, 136, kInner, 98})),
      ed_twinst_newurl(edit(form, p_newalias, "ed_twinst_newurl", {112, 4, 253, 22}, false)),
      ed_twinst_newpath(edit(form, p_newalias, "ed_twinst_newpath", {112, 32, 217, 22}, true)),
      b_tw_newpath(button(form, p_newalias, "b_tw_newpath", {332, 32, 33, 22}, "...")),
      ed_user(edit(form, *pages[4], "ed_user", {8, 64, 180, 22}, false)),
      rb_ex(radio(form, group(form, *pages[4], "GroupBox1", {8, 152, kInner, 28}), "rb_ex",
                  {8, 4, 170, 20}, "Use existing cgi-bin")),
      rb_new(radio(form, *form.find("GroupBox1"), "rb_new", {188, 4, 170, 20}, "Create new cgi-bin")),
      p_cgi_ex(sub_panel(form, *pages[4], "p_cgi_ex", {8, 180, kInner, 58})),
      cb_path(list(form, p_cgi_ex, "cb_path", {112, 4, 253, 22}, Kind::drop_down_list)),
      cb_url(list(form, p_cgi_ex, "cb_url", {112, 32, 253, 22}, Kind::drop_down_list)),
      p_cgi_new(sub_panel(form, *pages[4], "p_cgi_new", {8, 180, kInner, 58})),
      ed_cgi_path(edit(form, p_cgi_new, "ed_cgi_path", {112, 4, 217, 22}, true)),
      b_cgi_path(button(form, p_cgi_new, "b_cgi_path", {332, 4, 33, 22}, "...")),
      ed_cgi_url(edit(form, p_cgi_new, "ed_cgi_url", {112, 32, 253, 22}, false)),
      Memo1(memo(form, *pages[5], "Memo1", {8, 8, kInner, 110}, {
          "Now you have to restart (start and stop again) your web server ",
          "so that changes in web server properties can take effect. Next ",
          "press \"Finish\" button for finilizing installation.",
          "",
          "Note: Use systemctl for restarting web server."})),
      finish_url(label(form, *pages[5], "finish_url", {8, 126, kInner, 60}, "After finishing installation go ")) {
    form.refuse_close = true;
    b_back.enabled = false;
    b_next.is_default = true;
    welcome_text.menu_colour = true;
    Memo1.border = true;

    heading(form, *pages[1], "Label2", "Web-server external parameters");
    label(form, *pages[1], "l_cname", {8, 26, kInner, 44},
          "Your computer may have several domain names. Please select one the web server is "
          "configured to respond on. If no computer names was detected, enter computer name manually.");
    label(form, *pages[1], "l_cport", {8, 100, kInner, 34},
          "Web server may be configured to run on port number other than 80. If so please enter "
          "port number of your Web server.");
    label(form, *pages[1], "Label10", {8, 170, kInner, 18}, "Your email address");

    heading(form, *pages[3], "Label5", "Installation directory");
    label(form, *pages[3], "Label3", {8, 25, kInner, 74},
          "Select directory for Tradewell files to reside. It should be accessible to web server. "
          "There are already some such directories. You can use one of them and create subdirectory "
          "for Tradewell in any one or create a new virtual directory especially for Tradewell.");
    label(form, p_exalias, "l_twins_url", {4, 6, 104, 18}, "Alias");
    label(form, p_exalias, "l_twins_path", {4, 34, 104, 18}, "Alias directory");
    label(form, p_exalias, "l_tw_path", {4, 62, 104, 18}, "Install to");
    label(form, p_newalias, "l_twinst_newurl", {4, 6, 104, 18}, "Alias");
    label(form, p_newalias, "l_twinst_newpath", {4, 34, 104, 18}, "Alias directory");

    label(form, *pages[4], "l_tw_user", {8, 4, kInner, 58},
          "The web server acts as user with specific name accessing data on server disk. "
          "Than Tradewell installation should know the username of this user. If unsure default "
          "should be okey.");
    label(form, *pages[4], "Label6", {8, 90, kInner, 60},
          "There may be more than one directory where server cgi-scrips reside. You may use one of "
          "existing directories or create a new one. If you create a new directory for cgi scripts, "
          "be sure that web server's user have execute permission for this directory.");
    label(form, p_cgi_ex, "l_path", {4, 6, 104, 18}, "Cgi-bin directory");
    label(form, p_cgi_ex, "l_url", {4, 34, 104, 18}, "Cgi-bin alias");
    label(form, p_cgi_new, "l_cgi_path", {4, 6, 104, 18}, "Cgi-bin directory");
    label(form, p_cgi_new, "l_cgi_url", {4, 34, 104, 18}, "Cgi-bin alias");

    rb_exalias.checked = true;
    p_newalias.visible = false;
    rb_ex.checked = true;
    p_cgi_new.visible = false;
    for (std::size_t i = 1; i < pages.size(); ++i) pages[i]->visible = false;
}

}  // namespace installer::wizard
