// The wizard driven by an answers file: what an administrator without a
// screen runs.
//
// The run acts on the wizard as a user would, page by page: Next on the
// welcome page; on page 1 the host (default: the first name the wizard
// found), the port (default 80) and the e-mail address; on page 2 Next, or,
// when the server is unknown, extract_dir chosen through the directory
// dialog and Finish; on page 3 the alias row picked by alias_url (and
// install_dir chosen in the dialog restricted to that alias's directory), or
// a new alias typed and its directory chosen; on page 4 the web user when
// given, then the cgi-bin row picked by cgi_url, or a new cgi-bin typed and
// its directory chosen; on page 5 Finish. A value the wizard's field does not
// take as it stands (a key filter would drop characters, a directory does not
// resolve or lies outside the restriction) ends the run; nothing is cut.
//
// After each press the timers that are due run, as between a user's acts.
// Message boxes are printed and given their safe answers by the backend;
// every text the wizard puts in its status bar is printed too, and so are
// the server's verdict on page 2 and the address to try on page 5. The answer is
// the wizard's exit status when it ended by itself (0 installed or unpacked),
// else 1: when a key the page needs is missing, a row is not there, a field
// refuses a value, or a press leaves the wizard on the same page (the
// messages of the failure have been printed by then). A run never waits
// for a choice the answers do not give.
#pragma once
#include "installer/unattended/answers.h"
#include "installer/unattended/printing_backend.h"
#include "installer/wizard/wizard.h"

namespace installer::unattended {

int run_unattended(wizard::Wizard& wizard, PrintingBackend& ui, const Answers& answers, const Print& print);

}  // namespace installer::unattended
