/*
 * Decides whether a name is this machine's by listening on the name's address and connecting to
 * itself there.
 */
#include "installer/probes/name_check.h"

#include "installer/port/async_socket.h"

namespace installer::probes {

bool NameCheck::reaches_this_machine(const std::string& name) {
  std::string address = port::resolve_ipv4(name);
  if (address.empty()) return false;

  bool connected = false;
  bool accepted = false;
  bool failed = false;
  port::ListeningSocket listener(loop_);
  listener.on_accept = [&] { accepted = true; };
  // Port 0 lets the system choose. Binding fails for an address not on this machine.
  if (!listener.listen(address, 0)) return false;

  port::ClientSocket client(loop_, name, std::to_string(listener.port()));
  client.on_connect = [&](bool made) { (made ? connected : failed) = true; };
  client.on_timeout = [&] { failed = true; };
  client.set_timeout(wait_seconds_);
  if (!client.open()) return false;

  // True needs both sides: the client's connect and the listener's accept.
  loop_.run_until([&] { return failed || (connected && accepted); });
  return connected && accepted;
}

}  // namespace installer::probes
