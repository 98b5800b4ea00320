#include "installer/probes/check_server.h"

namespace installer::probes {

CheckServerResult CheckServer(Verify& verify, Detect& detect, const std::string& name, const std::string& port_text,
                              const std::string& admin_email, bool is_nt,
                              const std::function<void(const std::string&)>& status) {
    CheckServerResult result;
    status(kVerifyingNameStatus);
    if (!verify.CheckComputerName(name)) {
        status("");
        result.message = invalid_computer_name_message(name);
        return result;
    }
    status(kDetectingServerStatus);
    ServerProbe probe = detect.ProbeServer(name, port_text);
    if (!probe.found) {
        result.message = no_server_message(port_text);
        return result;
    }
    status("");
    result.passed = true;
    result.server_value = probe.server;
    result.server = SetServerFromHeader(probe.server, is_nt);
    result.verdict = ShowServerVerdict(result.server);
    result.summary = Summary(name, admin_email, probe.server);
    return result;
}

}  // namespace installer::probes
