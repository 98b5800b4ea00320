// CheckServer, wizard step 2, without the window: the name check, the server
// probe and the verdict, handed back for the wizard to show.
//
// The steps, as the wizard runs them: status "Verifying computer name..";
// CheckComputerName with `name`; when it fails, status cleared and the
// message invalid_computer_name_message(name). Then status "Detecting type of
// the WWW server istalled on this computer.."; ProbeServer on `name` and
// `port_text`; when nothing is found, the message no_server_message(port_text)
// (the status stays). Otherwise the status is cleared and the result carries
// the Server value, the identity that SetServerFromHeader makes of it, the
// verdict for page 2 and the Summary. `status` receives each status text as
// it is set. On failure the wizard sets Step back to 1 and shows `message`;
// either way it enables its buttons again.
#pragma once

#include <functional>
#include <string>

#include "installer/probes/name_check.h"
#include "installer/probes/server_probe.h"
#include "installer/probes/server_verdict.h"

namespace installer::probes {

struct CheckServerResult {
    bool passed = false;
    std::string message;  // the error box's text when not passed
    std::string server_value;
    ServerIdentity server;
    ServerVerdict verdict;
    std::string summary;
};

CheckServerResult CheckServer(Verify& verify, Detect& detect, const std::string& name, const std::string& port_text,
                              const std::string& admin_email, bool is_nt,
                              const std::function<void(const std::string&)>& status);

}  // namespace installer::probes
