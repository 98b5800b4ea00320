/*
 * Runs the name check and then the server probe, reporting progress through status, and builds a
 * ServerCheck that is marked passed only when both succeed.
 */
#include "installer/probes/check_server.h"

namespace installer::probes {

ServerCheck check_server(NameCheck& verify, ServerProbe& detect, const std::string& name, const std::string& port_text,
                         const std::string& admin_email, const std::function<void(const std::string&)>& status) {
  ServerCheck result;
  status(kVerifyingNameStatus);
  if (!verify.reaches_this_machine(name)) {
    status("");
    result.message = invalid_computer_name_message(name);
    return result;
  }
  status(kDetectingServerStatus);
  ServerAnswer probe = detect.ask(name, port_text);
  if (!probe.found) {
    result.message = no_server_message(port_text);
    return result;
  }
  // The server text is kept raw in server_value and is also fed to identify_server and
  // report_summary; the identity that identify_server returns then goes to verdict_for.
  status("");
  result.passed = true;
  result.server_value = probe.server;
  result.server = identify_server(probe.server);
  result.verdict = verdict_for(result.server);
  result.summary = report_summary(name, admin_email, probe.server);
  return result;
}

}  // namespace installer::probes
