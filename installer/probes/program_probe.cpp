#include "installer/probes/program_probe.h"

#include "installer/port/async_socket.h"
#include "installer/probes/http_exchange.h"

namespace installer::probes {

ProgramCheck classify_page(const std::string& page) {
    if (page.find('\0') != std::string::npos) return kNoMarker;
    if (page.find("<!-- TEST PASSED -->") != std::string::npos) return kPassed;
    if (page.find("<!-- TEST FAILED -->") != std::string::npos) return kFailed;
    return kNoMarker;
}

ProgramCheck CgiVerify::RequestProgram(const std::string& host, const std::string& port, const std::string& path,
                                       std::string& received) {
    received.clear();
    std::string request = http_get_request(host, port, path);
    if (request.empty()) return kNoPage;

    bool done = false;
    bool failed = false;
    std::string page;
    port::ClientSocket client(loop_, host, port);
    client.on_connect = [&](bool connected) {
        if (connected)
            client.send(request);
        else
            failed = true;
    };
    client.on_read = [&](const std::string& block) {
        page += block.substr(0, kMaxPageBytes - page.size());
        done = page.size() == kMaxPageBytes;
    };
    client.on_disconnect = [&] { done = true; };
    client.on_timeout = [&] { failed = true; };
    client.set_timeout(wait_seconds_);
    if (!client.open()) return kNoPage;

    loop_.run_until([&] { return done || failed; });
    if (!done) return kNoPage;
    received = std::move(page);
    return classify_page(received);
}

}  // namespace installer::probes
