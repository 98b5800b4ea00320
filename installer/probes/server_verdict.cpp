/*
 * Turns a probed Server header value into a product and version, and builds the wizard's texts
 * from them. identify_server first does a separate substring check for the Windows server, then
 * walks kKnownProducts by prefix. verdict_for looks the product's display name back up in the same
 * table, so a product added there gets both its match and its name. The remaining functions only
 * join fixed text with their arguments.
 */
#include "installer/probes/server_verdict.h"

namespace installer::probes {

namespace {

struct KnownProduct {
  ServerProduct product;
  const char* prefix;  // the Server value begins with it
  const char* name;    // as the verdict names it
};

constexpr KnownProduct kKnownProducts[] = {
    {ServerProduct::lighttpd, "lighttpd/", "lighttpd"},
    {ServerProduct::apache, "Apache/", "Apache HTTP Server"},
};

constexpr const char* kWindowsServerName = "Microsoft Internet Information Server";

// Every product not in the table falls back to the Windows server's name, unknown included.
// verdict_for never asks for unknown, because it answers that case first.
const char* product_name(ServerProduct product) {
  for (const KnownProduct& known : kKnownProducts)
    if (known.product == product) return known.name;
  return kWindowsServerName;
}

}  // namespace

ServerIdentity identify_server(const std::string& server_value) {
  if (server_value.find("Microsoft-IIS") != std::string::npos)
    return {false, server_value.size() > 14 ? server_value.substr(14) : std::string(), ServerProduct::iis};
  for (const KnownProduct& known : kKnownProducts) {
    std::string_view prefix = known.prefix;
    if (server_value.compare(0, prefix.size(), prefix) != 0) continue;
    std::string version = server_value.substr(prefix.size());
    // find returns npos when there is no blank, and substr then keeps the whole rest.
    // "lighttpd/1.4.69" gives "1.4.69"; "Apache/2.4.62 (Debian)" gives "2.4.62".
    return {false, version.substr(0, version.find(' ')), known.product};
  }
  // The default members make this unknown, with version "0" and ServerProduct::unknown.
  return {};
}

ServerVerdict verdict_for(const ServerIdentity& server) {
  if (server.unknown)
    return {{"Setup has detected unknown web server running on this computer. If more than one web server is "
             "running on this computer, press \"Back\" button, and select corresponding port for another web "
             "server.",
             "Otherwise, unpack Tradewell to any directory and try to set up manually."},
            true,
            "Finish"};
  return {{std::string("Setup has determined that ") + product_name(server.product) + " version " + server.version +
           " is running on this computer. If this is correct, press \"Next\" button to continue. Otherwise, press "
           "\"Back\" button, and select corresponding port for another web server or \"Cancel\" for exit setup."},
          false,
          "Next >>"};
}

std::string report_summary(const std::string& host, const std::string& admin_email, const std::string& server_value) {
  return "Host: " + host + "\r\n" + "Admin email: " + admin_email + "\r\n" + "Web server: " + server_value + "\r\n" +
         "Tradewell version: " + "3.41";
}

std::string invalid_computer_name_message(const std::string& name) {
  return name + " is a not valid name of this computer.";
}

std::string no_server_message(const std::string& port_text) {
  return "No web servers runned on port " + port_text + "\n\rTry another port";
}

}  // namespace installer::probes
