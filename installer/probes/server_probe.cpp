/*
 * Reads only the head of the answer to "GET /" and extracts its Server value. Unlike http_fetch,
 * it stops at the blank line, so a long body is never waited for.
 */
#include "installer/probes/server_probe.h"

#include "installer/port/async_socket.h"
#include "installer/probes/http_exchange.h"

namespace installer::probes {

ServerAnswer ServerProbe::ask(const std::string& host, const std::string& port) {
  std::string request = http_get_request(host, port, "/");
  if (request.empty()) return {};

  bool done = false;
  bool failed = false;
  std::string head;
  port::ClientSocket client(loop_, host, port);
  client.on_connect = [&](bool connected) {
    if (connected)
      client.send(request);
    else
      failed = done = true;
  };
  client.on_read = [&](const std::string& block) {
    // The cap keeps the head at most 8192 bytes. A full head ends the exchange.
    head += block.substr(0, kMaxHeadBytes - head.size());
    done = header_complete(head) || head.size() == kMaxHeadBytes;
  };
  client.on_disconnect = [&] { done = true; };
  client.on_timeout = [&] { failed = done = true; };
  client.set_timeout(wait_seconds_);
  if (!client.open()) return {};

  loop_.run_until([&] { return done; });
  if (failed) return {};
  // A server that closes without a word gives found with an empty server.
  return {true, server_header_value(head)};
}

}  // namespace installer::probes
