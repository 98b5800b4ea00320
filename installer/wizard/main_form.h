// The wizard's main window: six pages stacked at one place, three buttons
// under them and a status bar, with the components' fixed names, captions
// and texts. Client area 401 by 308 pixels, centred, fixed size; the window
// refuses every outside way of closing. Building it wires no events; the
// wizard does that.
#pragma once
#include <array>

#include "installer/forms/form.h"

namespace installer::wizard {

// The pages by their index in MainForm::pages, which is the step they show.
constexpr int kParametersPage = 1;
constexpr int kVerdictPage = 2;
constexpr int kAliasPage = 3;
constexpr int kCgiPage = 4;
constexpr int kFinishPage = 5;

struct MainForm {
  explicit MainForm(forms::Backend& backend);

  forms::Form form;
  forms::Button& back_button;
  forms::Button& next_button;
  forms::Button& cancel_button;
  forms::Label& status_bar;
  std::array<forms::Component*, 6> pages;  // welcome, parameters, verdict, alias, cgi-bin, finish

  forms::Memo& welcome_memo;

  forms::ListChoice& host_combo;
  forms::ValidatingEdit& port_edit;
  forms::ValidatingEdit& email_edit;

  forms::Memo& verdict_memo;
  forms::Label& extract_dir_label;
  forms::Edit& extract_dir_edit;
  forms::Button& extract_dir_button;

  forms::RadioButton& existing_alias_radio;
  forms::RadioButton& new_alias_radio;
  forms::Component& existing_alias_panel;
  forms::ListChoice& alias_url_combo;
  forms::ListChoice& alias_dir_combo;
  forms::Edit& install_dir_edit;
  forms::Button& install_dir_button;
  forms::Component& new_alias_panel;
  forms::Edit& new_alias_url_edit;
  forms::Edit& new_alias_dir_edit;
  forms::Button& new_alias_dir_button;

  forms::Edit& web_user_edit;
  forms::RadioButton& existing_cgi_radio;
  forms::RadioButton& new_cgi_radio;
  forms::Component& existing_cgi_panel;
  forms::ListChoice& cgi_dir_combo;
  forms::ListChoice& cgi_url_combo;
  forms::Component& new_cgi_panel;
  forms::Edit& new_cgi_dir_edit;
  forms::Button& new_cgi_dir_button;
  forms::Edit& new_cgi_url_edit;

  forms::Memo& restart_memo;
  forms::Label& finish_address_label;
};

}  // namespace installer::wizard
