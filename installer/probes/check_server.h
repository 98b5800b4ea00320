// check_server: finding the web server, without the window: the name check,
// the server probe and the verdict, handed back to be shown.
//
// The steps, as the wizard runs them: status "Verifying computer name..";
// NameCheck::reaches_this_machine with `name`; when it fails, status cleared and the
// message invalid_computer_name_message(name). Then status "Detecting type of
// the WWW server istalled on this computer.."; ServerProbe::ask on `name`
// and `port_text`; when nothing is found, the message no_server_message(port_text)
// (the status stays). Otherwise the status is cleared and the result carries
// the Server value, the identity that identify_server makes of it, the
// verdict for page 2 and the report's summary. `status` receives each status text as
// it is set. On failure the wizard goes back to page 1 and shows `message`.
#pragma once

#include <functional>
#include <string>

#include "installer/probes/name_check.h"
#include "installer/probes/server_probe.h"
#include "installer/probes/server_verdict.h"

namespace installer::probes {

struct ServerCheck {
  bool passed = false;
  std::string message;  // the error box's text when not passed
  std::string server_value;
  ServerIdentity server;
  ServerVerdict verdict;
  std::string summary;
};

ServerCheck check_server(NameCheck& verify, ServerProbe& detect, const std::string& name, const std::string& port_text,
                         const std::string& admin_email, const std::function<void(const std::string&)>& status);

}  // namespace installer::probes
