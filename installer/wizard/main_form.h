// The wizard's main window: six pages stacked at one place, three buttons
// under them and a status bar, with the components' fixed names, captions
// and texts. Client area 401 by 308 pixels, centred, fixed size; the window
// refuses every outside way of closing. Building it wires no events; the
// wizard does that.
#pragma once
#include <array>

#include "installer/forms/form.h"

namespace installer::wizard {

// The pages by their index in MainForm::pages, which is the Step they show.
constexpr int kParametersPage = 1;
constexpr int kVerdictPage = 2;
constexpr int kAliasPage = 3;
constexpr int kCgiPage = 4;
constexpr int kFinishPage = 5;

struct MainForm {
    explicit MainForm(forms::Backend& backend);

    forms::Form form;
    forms::Button& b_back;
    forms::Button& b_next;
    forms::Button& b_cancel;
    forms::Label& sb;
    std::array<forms::Component*, 6> pages;   // p_0 .. p_5

    forms::Memo& welcome_text;

    forms::ListChoice& cb_cname;
    forms::ValidatingEdit& ed_port;
    forms::ValidatingEdit& ed_email;

    forms::Memo& mem_www;
    forms::Label& l_ex;
    forms::Edit& ed_ex;
    forms::Button& b_ex;

    forms::RadioButton& rb_exalias;
    forms::RadioButton& rb_newalias;
    forms::Component& p_exalias;
    forms::ListChoice& cb_twins_url;
    forms::ListChoice& cb_twins_path;
    forms::Edit& ed_tw_path;
    forms::Button& b_tw_path;
    forms::Component& p_newalias;
    forms::Edit& ed_twinst_newurl;
    forms::Edit& ed_twinst_newpath;
    forms::Button& b_tw_newpath;

    forms::Edit& ed_user;
    forms::RadioButton& rb_ex;
    forms::RadioButton& rb_new;
    forms::Component& p_cgi_ex;
    forms::ListChoice& cb_path;
    forms::ListChoice& cb_url;
    forms::Component& p_cgi_new;
    forms::Edit& ed_cgi_path;
    forms::Button& b_cgi_path;
    forms::Edit& ed_cgi_url;

    forms::Memo& Memo1;
    forms::Label& finish_url;
};

}  // namespace installer::wizard
