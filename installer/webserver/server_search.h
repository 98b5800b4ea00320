// Which running server the wizard configures: the one of the product that
// the probe identified, listening on the host and port the administrator
// chose (port/running_servers.h), never merely the first of its name.
//
// `search_server` answers that process, or why there is none to take the
// configuration from: nothing listens there, or the listener is another
// program (a proxy in front of the server, for instance). The texts ask for
// the configuration file to be named; `configuration_not_told` is the same
// request when the server's command line does not say where its
// configuration lies.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "installer/port/running_servers.h"

namespace installer {

struct ServerSearch {
  std::optional<port::RunningProcess> process;
  std::string refused;
};

ServerSearch search_server(std::string_view program, const std::string& host, int port);
std::string configuration_not_told(std::string_view program, const std::string& host, int port);

}  // namespace installer
