// What the wizard keeps between its pages, besides what its components show
// and the plan its step operations build: the page counter, the marks of
// the alias rows, the radio choices, and where the program lies.
#pragma once
#include <string>
#include <vector>

namespace installer::wizard {

struct WizardState {
  int step = 0;                    // the page shown, except on the unpack-only fallback
  std::vector<bool> alias_usable;  // per row of alias_url_combo: the shop's files may go there
  std::string admin_email;         // from page 1
  std::string archive_path;        // setup_dir + "/data.tw"
  std::string setup_dir;           // the program's directory, no trailing "/"
  bool cgi_bins_read = false;      // the cgi-bin rows are the server's (else typed in)
  bool use_existing_cgi = true;
  bool use_existing_alias = true;
};

}  // namespace installer::wizard
